import { zodResolver } from "@hookform/resolvers/zod";
import { ChevronDownIcon, ChevronUpIcon } from "lucide-react";
import { useState } from "react";
import { useForm, type Control, type FieldPath } from "react-hook-form";
import type { PolicyResponse } from "@/bindings";
import { Button } from "@/kit/button";
import { Form, FormControl, FormDescription, FormField, FormItem, FormLabel, FormMessage } from "@/kit/form";
import { Input } from "@/kit/input";
import { Switch } from "@/kit/switch";
import { FieldRow, MetadataField, OptionSelect } from "@/screens/kit";
import { useProducts } from "@/screens/products/data";
import {
  authenticationStrategyOptions,
  checkInIntervalOptions,
  createPolicyDefaults,
  expirationStrategyOptions,
  leasingStrategyOptions,
  matchingStrategyOptions,
  overageStrategyOptions,
  policyFormSchema,
  policyToFormValues,
  transferStrategyOptions,
  uniquenessStrategyOptions,
  type Option,
  type PolicyFormMode,
  type PolicyFormValues,
} from "./schema";

export const POLICY_FORM_ID = "policy-form";

type Values = PolicyFormValues;
type Control_ = Control<Values>;
type NumberName = { [K in FieldPath<Values>]: Values[K] extends number | null ? K : never }[FieldPath<Values>];
type TextName = { [K in FieldPath<Values>]: Values[K] extends string | null ? K : never }[FieldPath<Values>];
type FlagName = { [K in FieldPath<Values>]: Values[K] extends boolean ? K : never }[FieldPath<Values>];

/** Shows the number, or nothing for none and 0; clearing stores null. */
function NumberField(props: {
  control: Control_;
  name: NumberName;
  label: string;
  placeholder: string;
  help?: string;
  disabled?: boolean;
}) {
  return (
    <FieldRow control={props.control} name={props.name} label={props.label} description={props.help}>
      {(field) => (
        <Input
          type="number"
          placeholder={props.placeholder}
          disabled={props.disabled}
          name={field.name}
          ref={field.ref}
          onBlur={field.onBlur}
          value={field.value ? String(field.value) : ""}
          onChange={(e) => field.onChange(e.target.value === "" ? null : Number(e.target.value))}
        />
      )}
    </FieldRow>
  );
}

/** Stores the text as typed: a cleared text is the empty text, not null. */
function TextField(props: { control: Control_; name: TextName; label: string; placeholder: string; help?: string }) {
  return (
    <FormField
      control={props.control}
      name={props.name}
      render={({ field }) => (
        <FormItem>
          <FormLabel>{props.label}</FormLabel>
          <FormControl>
            <Input placeholder={props.placeholder} {...field} value={field.value ?? ""} />
          </FormControl>
          {props.help && <FormDescription className="text-xs">{props.help}</FormDescription>}
          <FormMessage />
        </FormItem>
      )}
    />
  );
}

/** A select over fixed options; with no value it shows its placeholder. */
function SelectField(props: {
  control: Control_;
  name: TextName;
  label: string;
  placeholder: string;
  options: readonly Option[];
  help?: string;
  disabled?: boolean;
}) {
  return (
    <FormField
      control={props.control}
      name={props.name}
      render={({ field }) => (
        <FormItem>
          <FormLabel>{props.label}</FormLabel>
          <OptionSelect
            value={field.value ?? ""}
            onChange={field.onChange}
            options={props.options}
            placeholder={props.placeholder}
            disabled={props.disabled}
          />
          {props.help && <FormDescription>{props.help}</FormDescription>}
          <FormMessage />
        </FormItem>
      )}
    />
  );
}

function SwitchRow(props: { control: Control_; name: FlagName; label: string; help: string; disabled?: boolean }) {
  return (
    <FormField
      control={props.control}
      name={props.name}
      render={({ field }) => (
        <FormItem className="flex flex-row items-center justify-between gap-4 rounded-lg border p-3">
          <div className="space-y-0.5">
            <FormLabel>{props.label}</FormLabel>
            <FormDescription className="text-xs">{props.help}</FormDescription>
          </div>
          <FormControl>
            <Switch checked={field.value} onCheckedChange={field.onChange} disabled={props.disabled} />
          </FormControl>
        </FormItem>
      )}
    />
  );
}

export interface PolicyFormProps {
  initialData?: PolicyResponse;
  onSubmit: (values: PolicyFormValues) => Promise<void> | void;
  mode: PolicyFormMode;
}

export function PolicyForm({ initialData, onSubmit, mode }: PolicyFormProps) {
  const editing = mode === "edit";
  const { products } = useProducts();
  const [advancedOpen, setAdvancedOpen] = useState(false);
  const form = useForm<PolicyFormValues>({
    resolver: zodResolver(policyFormSchema),
    defaultValues: editing && initialData ? policyToFormValues(initialData) : createPolicyDefaults(),
  });
  const { control } = form;
  const [usePool, requireHeartbeat, requireCheckIn] = form.watch(["use_pool", "require_heartbeat", "require_check_in"]);
  const poolHelp = editing ? "Pool settings cannot be changed after creation" : "Enable license key pooling";

  return (
    <Form {...form}>
      <form
        id={POLICY_FORM_ID}
        className="flex flex-col gap-4"
        noValidate
        onSubmit={form.handleSubmit(async (values) => onSubmit(values))}
      >
        <TextField control={control} name="name" label="Policy Name *" placeholder="Enter policy name" />
        <SelectField
          control={control}
          name="product_id"
          label="Product *"
          placeholder="Select a product"
          options={products.map((p) => ({ value: p.id, label: p.name }))}
          disabled={editing}
          help={editing ? "Product cannot be changed after creation" : undefined}
        />
        <div className="grid grid-cols-2 gap-4">
          <NumberField
            control={control}
            name="duration"
            label="Duration (seconds)"
            placeholder="e.g., 86400"
            help="Leave empty for unlimited"
          />
          <NumberField
            control={control}
            name="max_machines"
            label="Max Machines"
            placeholder="e.g., 5"
            help="Leave empty for unlimited"
          />
        </div>
        <div className="grid grid-cols-2 gap-4">
          <SelectField
            control={control}
            name="expiration_strategy"
            label="Expiration Strategy"
            placeholder="Select strategy"
            options={expirationStrategyOptions}
          />
          <SelectField
            control={control}
            name="authentication_strategy"
            label="Authentication Strategy"
            placeholder="Select strategy"
            options={authenticationStrategyOptions}
          />
        </div>
        <div className="grid grid-cols-2 gap-3 rounded-lg border p-4">
          <SwitchRow control={control} name="strict" label="Strict Mode" help="Enforce strict validation rules" />
          <SwitchRow control={control} name="floating" label="Floating" help="Allow licenses across multiple machines" />
          <SwitchRow control={control} name="protected" label="Protected" help="Protect from certain operations" />
          <SwitchRow
            control={control}
            name="encrypted"
            label="Encrypted"
            help={editing ? "Encryption cannot be changed after creation" : "Encrypt license files"}
            disabled={editing}
          />
        </div>
        <div className="rounded-lg border">
          <Button
            type="button"
            variant="ghost"
            className="w-full justify-between"
            onClick={() => setAdvancedOpen(!advancedOpen)}
          >
            <span className="font-medium">Advanced Settings</span>
            {advancedOpen ? <ChevronUpIcon /> : <ChevronDownIcon />}
          </Button>
          {advancedOpen && (
            <div className="flex flex-col gap-4 border-t p-4">
              <div className="grid grid-cols-2 gap-4">
                <NumberField control={control} name="max_processes" label="Max Processes" placeholder="Unlimited" />
                <NumberField control={control} name="max_cores" label="Max Cores" placeholder="Unlimited" />
                <NumberField control={control} name="max_uses" label="Max Uses" placeholder="Unlimited" />
                <NumberField control={control} name="max_users" label="Max Users" placeholder="Unlimited" />
              </div>
              <div className="grid grid-cols-2 gap-4">
                <SelectField
                  control={control}
                  name="machine_uniqueness_strategy"
                  label="Machine Uniqueness"
                  placeholder="Select strategy"
                  options={uniquenessStrategyOptions}
                />
                <SelectField
                  control={control}
                  name="component_uniqueness_strategy"
                  label="Component Uniqueness"
                  placeholder="Select strategy"
                  options={uniquenessStrategyOptions}
                />
                <SelectField
                  control={control}
                  name="machine_matching_strategy"
                  label="Machine Matching"
                  placeholder="Select strategy"
                  options={matchingStrategyOptions}
                />
                <SelectField
                  control={control}
                  name="component_matching_strategy"
                  label="Component Matching"
                  placeholder="Select strategy"
                  options={matchingStrategyOptions}
                />
              </div>
              <div className="grid grid-cols-2 gap-4">
                <SelectField
                  control={control}
                  name="overage_strategy"
                  label="Overage Strategy"
                  placeholder="Select overage handling"
                  options={overageStrategyOptions}
                />
                <SelectField
                  control={control}
                  name="transfer_strategy"
                  label="Transfer Strategy"
                  placeholder="Select transfer handling"
                  options={transferStrategyOptions}
                />
              </div>
              <div className="grid grid-cols-2 gap-4">
                <SelectField
                  control={control}
                  name="machine_leasing_strategy"
                  label="Machine Leasing"
                  placeholder="Select leasing strategy"
                  options={leasingStrategyOptions}
                />
                <SelectField
                  control={control}
                  name="process_leasing_strategy"
                  label="Process Leasing"
                  placeholder="Select leasing strategy"
                  options={leasingStrategyOptions}
                />
              </div>
              <div className="grid grid-cols-3 gap-4">
                <TextField
                  control={control}
                  name="expiration_basis"
                  label="Expiration Basis"
                  placeholder="e.g., FROM_FIRST_ACTIVATION"
                  help="When expiration timing starts"
                />
                <TextField
                  control={control}
                  name="renewal_basis"
                  label="Renewal Basis"
                  placeholder="e.g., FROM_EXPIRY"
                  help="Basis for renewal timing"
                />
                <TextField
                  control={control}
                  name="heartbeat_basis"
                  label="Heartbeat Basis"
                  placeholder="e.g., FROM_FIRST_PING"
                  help="Basis for heartbeat timing"
                />
              </div>
              <div className="grid grid-cols-2 gap-4">
                <SwitchRow control={control} name="use_pool" label="Use License Pool" help={poolHelp} disabled={editing} />
                {usePool && (
                  <NumberField
                    control={control}
                    name="max_licenses"
                    label="Max Licenses in Pool"
                    placeholder="e.g., 100"
                    disabled={editing}
                    help={editing ? "Pool settings cannot be changed after creation" : undefined}
                  />
                )}
              </div>
              <SwitchRow
                control={control}
                name="require_heartbeat"
                label="Require Heartbeat"
                help="Require licenses to send heartbeat signals"
              />
              {requireHeartbeat && (
                <NumberField
                  control={control}
                  name="heartbeat_duration"
                  label="Heartbeat Duration (seconds)"
                  placeholder="e.g., 300"
                />
              )}
              <SwitchRow
                control={control}
                name="require_check_in"
                label="Require Check-in"
                help="Require periodic license check-ins"
              />
              {requireCheckIn && (
                <div className="grid grid-cols-2 gap-4">
                  <SelectField
                    control={control}
                    name="check_in_interval"
                    label="Check-in Interval"
                    placeholder="Select interval"
                    options={checkInIntervalOptions}
                  />
                  <NumberField
                    control={control}
                    name="check_in_interval_count"
                    label="Interval Count"
                    placeholder="e.g., 1"
                  />
                </div>
              )}
            </div>
          )}
        </div>
        <MetadataField
          control={control}
          name="metadata"
          label="Metadata (JSON)"
          rows={3}
          className="font-mono"
          placeholder='{"key": "value"}'
          description="Optional metadata in JSON format"
        />
      </form>
    </Form>
  );
}
