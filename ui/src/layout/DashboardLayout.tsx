import { Navigate, Outlet, useParams } from "react-router";
import { SidebarInset, SidebarProvider } from "@/kit/sidebar";
import { AppSidebar } from "./AppSidebar";

interface DashboardLayoutProps {
  /** The stored accounts' ids and the active account's dashboard, as the route table last agreed on them. */
  accountIds: string[];
  home: string;
}

export function DashboardLayout({ accountIds, home }: DashboardLayoutProps) {
  const { account } = useParams();

  // A removed account's pages go straight to the active account's dashboard. The decision uses
  // the same account state as the route table around it: read apart, the two could each act on
  // a different moment and send the page back to the removed account.
  if (!accountIds.includes(account ?? "")) return <Navigate to={home} replace />;

  return (
    <SidebarProvider className="h-full">
      <AppSidebar />
      <SidebarInset className="h-full min-w-0">
        <div className="flex flex-1 flex-col gap-4 p-4 h-full">
          <Outlet />
        </div>
      </SidebarInset>
    </SidebarProvider>
  );
}
