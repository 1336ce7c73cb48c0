import { Navigate, Outlet, useParams } from "react-router";
import { useAccounts } from "@/data/accounts";
import { SidebarInset, SidebarProvider } from "@/kit/sidebar";
import { AppSidebar } from "./AppSidebar";

export function DashboardLayout() {
  const { accounts } = useAccounts();
  const { account } = useParams();

  if (!accounts.some((a) => a.id === account)) return <Navigate to="/" replace />;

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
