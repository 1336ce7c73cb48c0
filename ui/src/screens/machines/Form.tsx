import { useForm } from "react-hook-form";
import type { MachineResponse } from "@/bindings";
import { Form, FormField, FormItem, FormLabel, FormMessage } from "@/kit/form";
import { Input } from "@/kit/input";
import { Textarea } from "@/kit/textarea";
import { FieldRow, NumberField, RecordSelect } from "@/screens/kit";
import { useLicenseChoices } from "./licenses";
import {
  createMachineSchema,
  editMachineSchema,
  machineFormDefaults,
  type MachineFormValues,
} from "./schema";
import { editResolver } from "@/screens/kit/formRules";

export const MACHINE_FORM_ID = "machine-form";

export interface MachineFormProps {
  mode: "create" | "edit";
  initialData?: MachineResponse | null;
  /** The values as entered; the dialog turns them into its request. */
  onSubmit: (values: MachineFormValues) => void;
}

function LicenseSelect({ value, onChange }: { value: string; onChange: (id: string) => void }) {
  const { options, loading, error } = useLicenseChoices();
  return (
    <RecordSelect value={value} onChange={onChange} options={options} loading={loading} error={error} placeholder="Select a license" />
  );
}

type TextMember = "fingerprint" | "name" | "platform" | "hostname" | "ip";

const TEXT_FIELDS: { name: TextMember; label: string; placeholder: string; mono?: boolean; createOnly?: boolean }[] = [
  { name: "fingerprint", label: "Fingerprint *", placeholder: "Enter machine fingerprint", mono: true, createOnly: true },
  { name: "name", label: "Name", placeholder: "Enter machine name (optional)" },
  { name: "platform", label: "Platform", placeholder: "Enter platform (optional)" },
  { name: "hostname", label: "Hostname", placeholder: "Enter hostname (optional)", mono: true },
  { name: "ip", label: "IP Address", placeholder: "192.168.1.100 (optional)", mono: true },
];

export function MachineForm({ mode, initialData, onSubmit }: MachineFormProps) {
  const form = useForm<MachineFormValues>({
    resolver: editResolver<MachineFormValues>(
      mode === "create" ? createMachineSchema : editMachineSchema,
      mode === "create" ? null : machineFormDefaults(initialData),
    ),
    defaultValues: machineFormDefaults(initialData),
  });
  const create = mode === "create";

  return (
    <Form {...form}>
      <form
        id={MACHINE_FORM_ID}
        className="space-y-6"
        onSubmit={form.handleSubmit((values) => onSubmit(values))}
      >
        {create && (
          <FormField
            control={form.control}
            name="license_id"
            render={({ field }) => (
              <FormItem>
                <FormLabel>License *</FormLabel>
                <LicenseSelect value={field.value ?? ""} onChange={field.onChange} />
                <FormMessage />
              </FormItem>
            )}
          />
        )}
        {TEXT_FIELDS.filter((f) => create || !f.createOnly).map((f) => (
          <FieldRow key={f.name} control={form.control} name={f.name} label={f.label}>
            {(field) => (
              <Input {...field} value={field.value ?? ""} placeholder={f.placeholder} className={f.mono ? "font-mono" : undefined} />
            )}
          </FieldRow>
        ))}
        <NumberField control={form.control} name="cores" label="CPU Cores" placeholder="Enter number of CPU cores (optional)" />
        <FieldRow control={form.control} name="metadata" label="Metadata">
          {(field) => (
            <Textarea
              {...field}
              rows={4}
              className="font-mono text-sm"
              placeholder='{"environment": "production", "department": "engineering"}'
            />
          )}
        </FieldRow>
      </form>
    </Form>
  );
}
