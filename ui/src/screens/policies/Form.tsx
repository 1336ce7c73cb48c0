import { ChevronDownIcon, ChevronUpIcon } from "lucide-react";
import { useState } from "react";
import { useForm, useFormState, useWatch, type Control, type FieldPath } from "react-hook-form";
import type { PolicyResponse } from "@/bindings";
import { editResolver } from "@/screens/kit/formRules";
import { Button } from "@/kit/button";
import { Form, FormControl, FormDescription, FormField, FormItem, FormLabel, FormMessage } from "@/kit/form";
import { Input } from "@/kit/input";
import { Switch } from "@/kit/switch";
import { MetadataField, NumberField, OptionSelect, RecordSelect, useRevealInvalid, type SelectOption } from "@/screens/kit";
import { useProductChoices } from "@/screens/products/choices";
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
  type PolicyFormMode,
  type PolicyFormValues,
} from "./schema";

export const POLICY_FORM_ID = "policy-form";

/** The fields under "Advanced Settings". */
const ADVANCED_FIELDS = [
  "max_processes",
  "max_cores",
  "max_uses",
  "max_users",
  "machine_uniqueness_strategy",
  "component_uniqueness_strategy",
  "machine_matching_strategy",
  "component_matching_strategy",
  "overage_strategy",
  "transfer_strategy",
  "machine_leasing_strategy",
  "process_leasing_strategy",
  "expiration_basis",
  "renewal_basis",
  "heartbeat_basis",
  "use_pool",
  "max_licenses",
  "require_heartbeat",
  "heartbeat_duration",
  "require_check_in",
  "check_in_interval",
  "check_in_interval_count",
] as const satisfies readonly FieldPath<PolicyFormValues>[];

/** The fields shown only while their switch is on. */
const SWITCHED_FIELDS = ["max_licenses", "heartbeat_duration", "check_in_interval", "check_in_interval_count"] as const;

type Values = PolicyFormValues;
type Control_ = Control<Values>;
type TextName = { [K in FieldPath<Values>]: Values[K] extends string | null ? K : never }[FieldPath<Values>];
type FlagName = { [K in FieldPath<Values>]: Values[K] extends boolean ? K : never }[FieldPath<Values>];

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
  options: readonly SelectOption[];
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
  const products = useProductChoices();
  const [advancedOpen, setAdvancedOpen] = useState(false);
  const form = useForm<PolicyFormValues>({
    resolver: editResolver<PolicyFormValues>(policyFormSchema, editing && initialData ? policyToFormValues(initialData) : null),
    defaultValues: editing && initialData ? policyToFormValues(initialData) : createPolicyDefaults(),
  });
  const { control } = form;
  // Only these switches redraw the whole form; a keystroke in a field redraws that field alone.
  const [usePool, requireHeartbeat, requireCheckIn] = useWatch({
    control: form.control,
    name: ["use_pool", "require_heartbeat", "require_check_in"],
  });
  // A field a switch hides still shows while it holds a message, so a refused submit says why.
  const { errors } = useFormState({ control: form.control, name: [...SWITCHED_FIELDS] });
  const revealInvalid = useRevealInvalid(form, [
    { fields: ADVANCED_FIELDS, open: () => setAdvancedOpen(true) },
  ]);
  const poolHelp = editing ? "Pool settings cannot be changed after creation" : "Enable license key pooling";

  return (
    <Form {...form}>
      <form
        id={POLICY_FORM_ID}
        className="flex flex-col gap-4"
        noValidate
        onSubmit={form.handleSubmit(async (values) => onSubmit(values), revealInvalid)}
      >
        <TextField control={control} name="name" label="Policy Name *" placeholder="Enter policy name" />
        <FormField
          control={control}
          name="product_id"
          render={({ field }) => (
            <FormItem>
              <FormLabel>Product *</FormLabel>
              <RecordSelect
                value={field.value ?? ""}
                onChange={field.onChange}
                options={products.options}
                loading={products.loading}
                error={products.error}
                placeholder="Select a product"
                disabled={editing}
              />
              {editing && <FormDescription>Product cannot be changed after creation</FormDescription>}
              <FormMessage />
            </FormItem>
          )}
        />
        <div className="grid grid-cols-2 gap-4">
          <NumberField
            control={control}
            name="duration"
            label="Duration (seconds)"
            placeholder="e.g., 86400"
            description="Leave empty for unlimited"
          />
          <NumberField
            control={control}
            name="max_machines"
            label="Max Machines"
            placeholder="e.g., 5"
            description="Leave empty for unlimited"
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
                {(usePool || !!errors.max_licenses) && (
                  <NumberField
                    control={control}
                    name="max_licenses"
                    label="Max Licenses in Pool"
                    placeholder="e.g., 100"
                    disabled={editing}
                    description={editing ? "Pool settings cannot be changed after creation" : undefined}
                  />
                )}
              </div>
              <SwitchRow
                control={control}
                name="require_heartbeat"
                label="Require Heartbeat"
                help="Require licenses to send heartbeat signals"
              />
              {(requireHeartbeat || !!errors.heartbeat_duration) && (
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
              {(requireCheckIn || !!errors.check_in_interval || !!errors.check_in_interval_count) && (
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
