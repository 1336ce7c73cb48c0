import { Suspense, useEffect } from "react";
import { Navigate, Route, Routes } from "react-router";
import { useAccounts } from "@/data/accounts";
import { WelcomePage } from "@/screens/WelcomePage";
import { showMainWindow } from "@/shell/host";
import { DashboardHome, DashboardLayout, SettingsPage, WebhookEndpointsPage, WebhookEventsPage } from "./lazyScreens";

// Record screens still to come; their addresses are valid and show nothing yet.
const pendingScreens = ["products", "policies", "licenses", "machines", "users"];

const loading = <div className="flex h-full items-center justify-center text-2xl">Loading...</div>;

let windowShown = false;

function showWindowOnce() {
  if (windowShown) return;
  windowShown = true;
  showMainWindow().catch(() => {
    // The window stays as it is; nothing to tell the user.
  });
}

export function AppRoutes() {
  const { accounts, activeAccount, hasAccounts, isLoading } = useAccounts();

  useEffect(showWindowOnce, []);

  // While the list and the active account refresh after a change they can disagree (the
  // active one already removed from the list); routing on that pair would bounce between "/"
  // and the removed account's dashboard. Wait for both.
  const inconsistent = activeAccount !== null && !accounts.some((a) => a.id === activeAccount.id);
  if (isLoading || inconsistent) return loading;

  if (!hasAccounts || !activeAccount) {
    return (
      <Routes>
        <Route path="/" element={<WelcomePage />} />
        <Route path="*" element={<Navigate to="/" replace />} />
      </Routes>
    );
  }

  const home = `/dashboard/${activeAccount.id}`;
  const toHome = <Navigate to={home} replace />;
  return (
    <Suspense fallback={loading}>
      <Routes>
        <Route path="/" element={toHome} />
        <Route path="/dashboard" element={toHome} />
        <Route path="/dashboard/:account" element={<DashboardLayout />}>
          <Route index element={<DashboardHome />} />
          {pendingScreens.map((path) => (
            <Route key={path} path={path} element={null} />
          ))}
          <Route path="webhook-endpoints" element={<WebhookEndpointsPage />} />
          <Route path="webhook-events" element={<WebhookEventsPage />} />
          <Route path="settings" element={<SettingsPage />} />
          <Route path="*" element={toHome} />
        </Route>
        <Route path="*" element={toHome} />
      </Routes>
    </Suspense>
  );
}
