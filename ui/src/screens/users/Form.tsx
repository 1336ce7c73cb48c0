import { useState, type ComponentProps } from "react";
import { useForm } from "react-hook-form";
import { editResolver } from "@/screens/kit/formRules";
import type { UserResponse } from "@/bindings";
import { Form, FormControl, FormDescription, FormField, FormItem, FormLabel, FormMessage } from "@/kit/form";
import { Input } from "@/kit/input";
import { Textarea } from "@/kit/textarea";
import { FieldRow, MetadataField, OptionSelect } from "@/screens/kit";
import {
  parsePermissionsText,
  permissionsFieldText,
  userFormDefaults,
  userFormSchema,
  userRoleOptions,
  type UserFormValues,
} from "./schema";

export const USER_FORM_ID = "user-form";

export interface UserFormProps {
  mode: "create" | "edit";
  initialData?: UserResponse | null;
  onSubmit: (values: UserFormValues) => void;
}

/** Keeps the text as typed; the form's value is the list of permissions it names. */
function PermissionsText({
  initial,
  onChange,
  ...props
}: Omit<ComponentProps<"textarea">, "onChange"> & { initial: string[] | undefined; onChange: (list: string[]) => void }) {
  const [text, setText] = useState(() => permissionsFieldText(initial));
  return (
    <Textarea
      {...props}
      rows={3}
      value={text}
      placeholder='Enter permissions separated by commas (e.g., "licenses.create,licenses.read")'
      onChange={(event) => {
        setText(event.target.value);
        onChange(parsePermissionsText(event.target.value));
      }}
    />
  );
}

export function UserForm({ mode, initialData, onSubmit }: UserFormProps) {
  const form = useForm<UserFormValues>({
    resolver: editResolver<UserFormValues>(userFormSchema, mode === "edit" ? userFormDefaults(initialData) : null),
    defaultValues: userFormDefaults(initialData),
  });
  const edit = mode === "edit";

  return (
    <Form {...form}>
      <form id={USER_FORM_ID} className="space-y-4" onSubmit={form.handleSubmit(onSubmit)}>
        <FieldRow control={form.control} name="email" label="Email *" description="The user's email address">
          {(field) => <Input type="email" placeholder="user@example.com" {...field} />}
        </FieldRow>
        <div className="grid grid-cols-2 gap-4">
          <FieldRow control={form.control} name="first_name" label="First Name" description="Optional first name">
            {(field) => <Input placeholder="John" {...field} value={field.value ?? ""} />}
          </FieldRow>
          <FieldRow control={form.control} name="last_name" label="Last Name" description="Optional last name">
            {(field) => <Input placeholder="Doe" {...field} value={field.value ?? ""} />}
          </FieldRow>
        </div>
        <FormField
          control={form.control}
          name="role"
          render={({ field }) => (
            <FormItem>
              <FormLabel>Role</FormLabel>
              <OptionSelect
                value={field.value ?? ""}
                onChange={field.onChange}
                options={userRoleOptions}
                placeholder="Select a role (optional)"
              />
              <FormDescription>The role determines the user's permissions and access level</FormDescription>
              <FormMessage />
            </FormItem>
          )}
        />
        <FormField
          control={form.control}
          name="permissions"
          render={({ field }) => (
            <FormItem>
              <FormLabel>Permissions</FormLabel>
              <FormControl>
                {edit ? (
                  <Textarea
                    rows={3}
                    disabled
                    value={permissionsFieldText(field.value)}
                    placeholder="Permissions cannot be updated after user creation"
                  />
                ) : (
                  <PermissionsText initial={field.value} onChange={field.onChange} />
                )}
              </FormControl>
              {!edit && <FormDescription>Comma-separated list of specific permissions for this user</FormDescription>}
              <FormMessage />
            </FormItem>
          )}
        />
        <MetadataField
          control={form.control}
          name="metadata"
          label="Metadata (JSON)"
          rows={4}
          className="font-mono text-sm"
          placeholder='{"department": "engineering", "team": "backend"}'
          description="Optional metadata in JSON format"
        />
      </form>
    </Form>
  );
}
