import { zodResolver } from "@hookform/resolvers/zod";
import { useForm } from "react-hook-form";
import { useNavigate } from "react-router";
import { toast } from "sonner";
import { z } from "zod";
import { PUBLIC_API_URL, useAccounts } from "@/data/accounts";
import { failureText } from "@/data/failures";
import { forConsole } from "@/data/rpcError";
import { Button } from "@/kit/button";
import { Dialog, DialogContent, DialogDescription, DialogHeader, DialogTitle } from "@/kit/dialog";
import { Form, FormControl, FormField, FormItem, FormLabel, FormMessage } from "@/kit/form";
import { Input } from "@/kit/input";

function isAbsoluteUrl(value: string): boolean {
  try {
    new URL(value);
    return true;
  } catch {
    return false;
  }
}

export const addAccountSchema = z.object({
  name: z.string().min(1, "Name is required"),
  account_id: z.string().min(1, "Account ID is required"),
  token: z.string().min(1, "Token is required"),
  domain: z.string().refine(isAbsoluteUrl, "Must be a valid URL"),
});

export type AddAccountValues = z.infer<typeof addAccountSchema>;

const defaults: AddAccountValues = { name: "", account_id: "", token: "", domain: PUBLIC_API_URL };

const fields: { name: keyof AddAccountValues; label: string; placeholder: string; type?: string }[] = [
  { name: "name", label: "Name", placeholder: "My Keygen Account" },
  { name: "account_id", label: "Account ID", placeholder: "your-account-id" },
  { name: "token", label: "API Token", placeholder: "your-api-token", type: "password" },
  { name: "domain", label: "Domain", placeholder: PUBLIC_API_URL },
];

export function AddAccountDialog({ open, onOpenChange }: { open: boolean; onOpenChange: (open: boolean) => void }) {
  const { addAccount } = useAccounts();
  const navigate = useNavigate();
  const form = useForm<AddAccountValues>({ resolver: zodResolver(addAccountSchema), defaultValues: defaults });

  const onSubmit = async (values: AddAccountValues) => {
    try {
      await addAccount.mutateAsync({
        name: values.name,
        account_id: values.account_id,
        token: values.token,
        domain: values.domain,
      });
      form.reset(defaults);
      onOpenChange(false);
      toast.success("Account added successfully");
      setTimeout(() => navigate("/dashboard"), 100);
    } catch (failure) {
      console.error("Failed to add account:", forConsole(failure));
      toast.error(failureText(failure, "Failed to add account"));
    }
  };

  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <DialogContent>
        <DialogHeader>
          <DialogTitle>Add New Account</DialogTitle>
          <DialogDescription>Add a new Keygen account to manage your licenses and products.</DialogDescription>
        </DialogHeader>
        <Form {...form}>
          <form onSubmit={form.handleSubmit(onSubmit)} className="space-y-4" noValidate>
            {fields.map((f) => (
              <FormField
                key={f.name}
                control={form.control}
                name={f.name}
                render={({ field }) => (
                  <FormItem>
                    <FormLabel>{f.label}</FormLabel>
                    <FormControl>
                      <Input type={f.type ?? "text"} placeholder={f.placeholder} {...field} />
                    </FormControl>
                    <FormMessage />
                  </FormItem>
                )}
              />
            ))}
            <div className="flex justify-end space-x-2">
              <Button type="button" variant="outline" onClick={() => onOpenChange(false)}>
                Cancel
              </Button>
              <Button type="submit" disabled={addAccount.isPending}>
                {addAccount.isPending ? "Adding..." : "Add Account"}
              </Button>
            </div>
          </form>
        </Form>
      </DialogContent>
    </Dialog>
  );
}
