import { TrashIcon } from "lucide-react";
import { useState } from "react";
import { toast } from "sonner";
import type { AccountConfig } from "@/bindings";
import { useAccounts } from "@/data/accounts";
import { failureText } from "@/data/failures";
import { forConsole } from "@/data/rpcError";
import {
  AlertDialog,
  AlertDialogAction,
  AlertDialogCancel,
  AlertDialogContent,
  AlertDialogDescription,
  AlertDialogFooter,
  AlertDialogHeader,
  AlertDialogTitle,
  AlertDialogTrigger,
} from "@/kit/alert-dialog";
import { Button } from "@/kit/button";
import { Card, CardContent, CardDescription, CardHeader, CardTitle } from "@/kit/card";

export function DangerZoneCard({ account }: { account: AccountConfig }) {
  const { removeAccount } = useAccounts();
  const [confirmOpen, setConfirmOpen] = useState(false);

  const remove = async () => {
    setConfirmOpen(false);
    try {
      await removeAccount.mutateAsync({ account_id: account.id });
      toast.success("Account deleted successfully");
      // No navigation of our own: the route table moves on from the removed account's pages once
      // the account state has caught up. Going to "/" now would meet a route table that still
      // leads to the removed account.
    } catch (failure) {
      console.error("Failed to delete account:", forConsole(failure));
      toast.error(failureText(failure, "Failed to delete account"));
    }
  };

  return (
    <Card className="border-destructive/50">
      <CardHeader>
        <CardTitle className="text-destructive">Danger Zone</CardTitle>
        <CardDescription>Irreversible actions that will affect your account data</CardDescription>
      </CardHeader>
      <CardContent className="flex flex-col gap-4">
        <p className="text-destructive/80 text-sm font-medium">
          Remove this account from your local device. This will delete all local data and you'll need to re-add the
          account to use it again.
        </p>
        <AlertDialog open={confirmOpen} onOpenChange={setConfirmOpen}>
          <AlertDialogTrigger asChild>
            <Button variant="destructive" className="w-fit">
              <TrashIcon />
              Delete Account
            </Button>
          </AlertDialogTrigger>
          <AlertDialogContent>
            <AlertDialogHeader>
              <AlertDialogTitle>Are you absolutely sure?</AlertDialogTitle>
              <AlertDialogDescription>
                This action will remove the account "{account.name}" from your local device. All local data will be
                deleted and you'll need to re-add the account with your credentials to use it again.
                <br />
                <br />
                <strong>This action cannot be undone.</strong>
              </AlertDialogDescription>
            </AlertDialogHeader>
            <AlertDialogFooter>
              <AlertDialogCancel>Cancel</AlertDialogCancel>
              <AlertDialogAction
                className="bg-destructive text-white hover:bg-destructive/90"
                disabled={removeAccount.isPending}
                onClick={() => void remove()}
              >
                {removeAccount.isPending ? "Deleting..." : "Delete Account"}
              </AlertDialogAction>
            </AlertDialogFooter>
          </AlertDialogContent>
        </AlertDialog>
      </CardContent>
    </Card>
  );
}
