import { useState, type ComponentProps } from "react";
import { useForm, type ControllerRenderProps } from "react-hook-form";
import type { LicenseResponse } from "@/bindings";
import { Form, FormControl, FormDescription, FormField, FormItem, FormLabel, FormMessage } from "@/kit/form";
import { Input } from "@/kit/input";
import { Switch } from "@/kit/switch";
import { Textarea } from "@/kit/textarea";
import { ExpiryField, FieldRow, MetadataField, NumberField, RecordSelect } from "@/screens/kit";
import { editResolver } from "@/screens/kit/formRules";
import { usePolicyChoices } from "@/screens/policies/choices";
import { useUserChoices } from "@/screens/users/choices";
import {
  licenseFormDefaults,
  licenseFormSchema,
  parsePermissions,
  permissionsText,
  type LicenseFormInput,
  type LicenseFormValues,
} from "./schema";

export const LICENSE_FORM_ID = "license-form";

export interface LicenseFormProps {
  initialData?: LicenseResponse | null;
  onSubmit: (values: LicenseFormValues) => Promise<void>;
  mode: "create" | "edit";
}

const limitFields = [
  { name: "max_machines", label: "Max Machines" },
  { name: "max_cores", label: "Max Cores" },
  { name: "max_uses", label: "Max Uses" },
  { name: "max_processes", label: "Max Processes" },
  { name: "max_users", label: "Max Users" },
] as const;

// FormControl hands its id and aria attributes to these inputs: they pass them on.
type ControlProps = Omit<ComponentProps<"input"> & ComponentProps<"textarea">, "value" | "onChange" | "ref">;

function PermissionsInput({
  field,
  ...control
}: { field: ControllerRenderProps<LicenseFormInput, "permissions"> } & ControlProps) {
  // The text stays as typed (commas and blanks included); the form keeps the parsed list.
  const [text, setText] = useState(() => permissionsText(field.value));
  return (
    <Textarea
      {...(control as ComponentProps<"textarea">)}
      rows={2}
      name={field.name}
      ref={field.ref}
      onBlur={field.onBlur}
      placeholder='Enter permissions separated by commas (e.g., "activate,deactivate,read")'
      value={text}
      onChange={(e) => {
        setText(e.target.value);
        field.onChange(parsePermissions(e.target.value));
      }}
    />
  );
}

export function LicenseForm({ initialData, onSubmit, mode }: LicenseFormProps) {
  const editing = mode === "edit";
  const policies = usePolicyChoices();
  const owners = useUserChoices();
  const form = useForm<LicenseFormInput, unknown, LicenseFormValues>({
    resolver: editResolver<LicenseFormInput, LicenseFormValues>(licenseFormSchema, editing ? licenseFormDefaults(initialData) : null),
    defaultValues: licenseFormDefaults(initialData),
  });

  return (
    <Form {...form}>
      <form id={LICENSE_FORM_ID} onSubmit={form.handleSubmit(onSubmit)} className="space-y-4" noValidate>
        <FieldRow control={form.control} name="name" label="License Name" description="Optional display name for the license">
          {(field) => <Input placeholder="Enter license name (optional)" {...field} value={field.value ?? ""} />}
        </FieldRow>
        <FormField
          control={form.control}
          name="policy"
          render={({ field }) => (
            <FormItem>
              <FormLabel>Policy *</FormLabel>
              <RecordSelect
                value={field.value}
                onChange={field.onChange}
                options={policies.options}
                loading={policies.loading}
                error={policies.error}
                placeholder="Select a policy"
                disabled={editing}
                triggerClassName={editing ? "bg-muted" : undefined}
              />
              <FormDescription>
                {editing ? "Policy cannot be changed after license creation" : "The policy that governs this license"}
              </FormDescription>
              <FormMessage />
            </FormItem>
          )}
        />
        <FormField
          control={form.control}
          name="owner"
          render={({ field }) => (
            <FormItem>
              <FormLabel>Owner</FormLabel>
              <RecordSelect
                value={field.value ?? ""}
                onChange={field.onChange}
                options={owners.options}
                loading={owners.loading}
                error={owners.error}
                placeholder="Select an owner (optional)"
                disabled={editing}
                triggerClassName={editing ? "bg-muted" : undefined}
              />
              <FormDescription>
                {editing ? "Owner cannot be changed after license creation" : "The user who owns this license"}
              </FormDescription>
              <FormMessage />
            </FormItem>
          )}
        />
        <ExpiryField
          control={form.control}
          name="expiry"
          label="Expiry Date"
          description="When the license expires. Leave empty for no expiry."
        />
        <div className="grid grid-cols-2 gap-4">
          {limitFields.map(({ name, label }) => (
            <NumberField
              key={name}
              control={form.control}
              name={name}
              label={label}
              placeholder="Unlimited"
              description="Leave empty for unlimited"
            />
          ))}
        </div>
        <FormField
          control={form.control}
          name="protected"
          render={({ field }) => (
            <FormItem className="flex flex-row items-center justify-between rounded-lg border p-4">
              <div className="space-y-0.5">
                <FormLabel>Protected</FormLabel>
                <FormDescription>Protect this license from deletion and modification</FormDescription>
              </div>
              <FormControl>
                <Switch checked={field.value} onCheckedChange={field.onChange} />
              </FormControl>
            </FormItem>
          )}
        />
        <FieldRow control={form.control} name="permissions" label="Permissions" description="Comma-separated list of permissions (e.g., activate, deactivate, read)">
          {(field) => <PermissionsInput field={field} />}
        </FieldRow>
        <MetadataField
          control={form.control}
          name="metadata"
          label="Metadata (JSON)"
          rows={4}
          className="font-mono text-sm"
          placeholder='{"key": "value"}'
          description="Optional metadata in JSON format"
        />
      </form>
    </Form>
  );
}
