import { useForm } from "react-hook-form";
import { Checkbox } from "@/kit/checkbox";
import { Form, FormDescription, FormField, FormItem, FormLabel, FormMessage } from "@/kit/form";
import { Input } from "@/kit/input";
import { Label } from "@/kit/label";
import { FieldRow, OptionSelect } from "@/screens/kit";
import { editResolver } from "@/screens/kit/formRules";
import { signatureAlgorithmOptions, webhookEventTypeOptions } from "./display";
import {
  formStartValues,
  toggleSubscription,
  editWebhookEndpointSchema,
  webhookEndpointSchema,
  type WebhookEndpointFormValues,
} from "./schema";

/** The document id by which the dialogs' footer buttons submit the form. */
export const WEBHOOK_ENDPOINT_FORM_ID = "webhook-endpoint-form";

export interface WebhookEndpointFormProps {
  onSubmit: (values: WebhookEndpointFormValues) => void | Promise<void>;
  defaultValues?: Partial<WebhookEndpointFormValues>;
  /**
   * Refuse an empty subscription list (the edit): the service refuses one, and leaving the
   * endpoint's list as it was would report a change that did not happen.
   */
  requireSubscriptions?: boolean;
}

export function WebhookEndpointForm({ onSubmit, defaultValues, requireSubscriptions = false }: WebhookEndpointFormProps) {
  const form = useForm<WebhookEndpointFormValues>({
    // The edit checks only what the user changed: a stored address the form would refuse stays.
    resolver: requireSubscriptions
      ? editResolver<WebhookEndpointFormValues>(editWebhookEndpointSchema, formStartValues(defaultValues))
      : editResolver<WebhookEndpointFormValues>(webhookEndpointSchema, null),
    defaultValues: formStartValues(defaultValues),
  });

  return (
    <Form {...form}>
      <form id={WEBHOOK_ENDPOINT_FORM_ID} onSubmit={form.handleSubmit(onSubmit)} className="space-y-6" noValidate>
        <FieldRow control={form.control} name="url" label="Endpoint URL" description="The URL where webhook events will be sent.">
          {(field) => <Input placeholder="https://example.com/webhooks" {...field} />}
        </FieldRow>
        <FormField
          control={form.control}
          name="signature_algorithm"
          render={({ field }) => (
            <FormItem>
              <FormLabel>Signature Algorithm</FormLabel>
              <OptionSelect
                value={field.value ?? ""}
                onChange={field.onChange}
                options={signatureAlgorithmOptions}
                placeholder="Select algorithm"
              />
              <FormDescription>The algorithm used to sign webhook payloads.</FormDescription>
              <FormMessage />
            </FormItem>
          )}
        />
        <FormField
          control={form.control}
          name="subscriptions"
          render={({ field }) => {
            const ticked = field.value ?? [];
            return (
              <FormItem>
                <div>
                  <FormLabel className="text-base">Event Subscriptions</FormLabel>
                  <FormDescription>Select which events to subscribe to for this webhook endpoint.</FormDescription>
                </div>
                <div className="max-h-48 space-y-2 overflow-y-auto rounded-md border p-3" data-testid="subscription-boxes">
                  {webhookEventTypeOptions.map((option) => {
                    const id = `subscription-${option.value}`;
                    return (
                      <div key={option.value} className="flex items-center gap-2">
                        <Checkbox
                          id={id}
                          checked={ticked.includes(option.value)}
                          onCheckedChange={(checked) =>
                            field.onChange(toggleSubscription(ticked, option.value, checked === true))
                          }
                        />
                        <Label htmlFor={id} className="font-normal">
                          {option.label}
                        </Label>
                      </div>
                    );
                  })}
                </div>
                <FormMessage />
              </FormItem>
            );
          }}
        />
      </form>
    </Form>
  );
}
