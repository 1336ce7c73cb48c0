import { CheckIcon, ChevronsUpDownIcon, PlusIcon } from "lucide-react";
import { useState } from "react";
import { matchPath, useLocation, useNavigate } from "react-router";
import { toast } from "sonner";
import { useAccounts } from "@/data/accounts";
import { forConsole } from "@/data/rpcError";
import { Avatar, AvatarFallback } from "@/kit/avatar";
import { Button } from "@/kit/button";
import {
  DropdownMenu,
  DropdownMenuContent,
  DropdownMenuItem,
  DropdownMenuLabel,
  DropdownMenuSeparator,
  DropdownMenuTrigger,
} from "@/kit/dropdown-menu";
import { useSidebar } from "@/kit/sidebar";
import { AddAccountDialog } from "./AddAccountDialog";

/** Keeps the current screen when the account changes. */
export function switchedPath(pathname: string, accountId: string): string {
  const match = matchPath("/dashboard/:account/*", pathname);
  const rest = match?.params["*"];
  return `/dashboard/${accountId}${rest ? `/${rest}` : ""}`;
}

export function AccountSwitcher() {
  const { accounts, activeAccount, switchAccount } = useAccounts();
  const { state } = useSidebar();
  const { pathname } = useLocation();
  const navigate = useNavigate();
  const [addOpen, setAddOpen] = useState(false);
  const collapsed = state === "collapsed";
  const name = activeAccount?.name ?? "";

  const pick = async (id: string) => {
    try {
      await switchAccount.mutateAsync({ account_id: id });
      navigate(switchedPath(pathname, id));
    } catch (failure) {
      console.error("Failed to switch account:", forConsole(failure));
      toast.error("Failed to switch account");
    }
  };

  return (
    <>
      <DropdownMenu>
        <DropdownMenuTrigger asChild>
          <Button
            variant="outline"
            role="combobox"
            className={collapsed ? "w-12 h-12 p-0" : "w-full justify-between h-12"}
          >
            {collapsed ? (
              <Avatar className="size-8">
                <AvatarFallback>{name ? name.charAt(0).toUpperCase() : "?"}</AvatarFallback>
              </Avatar>
            ) : (
              <>
                <div className="flex min-w-0 flex-col items-start text-left">
                  <span className="w-full truncate font-semibold">{name}</span>
                  <span className="text-muted-foreground w-full truncate text-xs">{activeAccount?.account_id}</span>
                </div>
                <ChevronsUpDownIcon className="size-4 opacity-50" />
              </>
            )}
          </Button>
        </DropdownMenuTrigger>
        <DropdownMenuContent align="start" className="w-(--radix-dropdown-menu-trigger-width) min-w-56">
          <DropdownMenuLabel>Accounts</DropdownMenuLabel>
          <DropdownMenuSeparator />
          {accounts.map((account) => (
            <DropdownMenuItem key={account.id} onSelect={() => void pick(account.id)}>
              <div className="flex min-w-0 flex-1 flex-col">
                <span className="truncate">{account.name}</span>
                <span className="text-muted-foreground truncate text-xs">{account.account_id}</span>
              </div>
              {account.id === activeAccount?.id && <CheckIcon className="ml-auto" />}
            </DropdownMenuItem>
          ))}
          <DropdownMenuSeparator />
          <DropdownMenuItem onSelect={() => setAddOpen(true)}>
            <PlusIcon />
            Add Account
          </DropdownMenuItem>
        </DropdownMenuContent>
      </DropdownMenu>
      <AddAccountDialog open={addOpen} onOpenChange={setAddOpen} />
    </>
  );
}
