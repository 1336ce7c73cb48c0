import { Navigate, Outlet, useParams } from "react-router";
import { accountsAgree } from "@/data/accountAgreement";
import { useAccounts } from "@/data/accounts";
import { SidebarInset, SidebarProvider } from "@/kit/sidebar";
import { AppSidebar } from "./AppSidebar";

export function DashboardLayout() {
  const { accounts, activeAccount } = useAccounts();
  const { account } = useParams();

  // A removed account's pages stay until the active account has moved on too.
  if (accountsAgree(accounts, activeAccount) && !accounts.some((a) => a.id === account)) return <Navigate to="/" replace />;

  return (
    <SidebarProvider className="h-full">
      <AppSidebar />
      <SidebarInset className="h-full">
        <div className="flex flex-1 flex-col gap-4 p-4 h-full">
          <Outlet />
        </div>
      </SidebarInset>
    </SidebarProvider>
  );
}
