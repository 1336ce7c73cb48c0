import { Suspense, useLayoutEffect, useRef, type ReactNode } from "react";
import { Navigate, Route, Routes } from "react-router";
import type { AccountConfig } from "@/bindings";
import { accountsAgree } from "@/data/accountAgreement";
import { useAccounts } from "@/data/accounts";
import { WelcomePage } from "@/screens/WelcomePage";
import { showMainWindow } from "@/shell/host";
import {
  DashboardHome,
  DashboardLayout,
  LicensesPage,
  MachinesPage,
  PoliciesPage,
  ProductsPage,
  SettingsPage,
  UsersPage,
  WebhookEndpointsPage,
  WebhookEventsPage,
} from "./lazyScreens";
import { guarded } from "./ScreenFailure";

const loading = <div className="flex h-full items-center justify-center text-2xl">Loading...</div>;

interface AgreedAccounts {
  hasAccounts: boolean;
  accountIds: string[];
  activeAccount: AccountConfig | null;
}

let windowShown = false;

function showWindowOnce() {
  if (windowShown) return;
  windowShown = true;
  showMainWindow().catch(() => {
    // The window stays as it is; nothing to tell the user.
  });
}

/**
 * A screen that asks for the window once it is in the document, not after it has been painted
 * (the window maps while the page paints). Only screens do: never the loading view or a
 * redirect, and inside a Suspense boundary the effect runs only once the screen is there, so
 * the window's first paint is the page's own first view.
 */
function Shown({ screen }: { screen: ReactNode }) {
  useLayoutEffect(showWindowOnce, []);
  return screen;
}

export function AppRoutes() {
  const { accounts, activeAccount, hasAccounts, isLoading } = useAccounts();

  // Routes follow the last account state in which the list and the active account agreed:
  // while they disagree after a change the current screen stays, and the loading view is
  // only ever the first one.
  const agreed = useRef<AgreedAccounts | null>(null);
  if (!isLoading && accountsAgree(accounts, activeAccount)) {
    agreed.current = { hasAccounts, accountIds: accounts.map((a) => a.id), activeAccount };
  }
  if (!agreed.current) return loading;
  const { activeAccount: active } = agreed.current;

  if (!agreed.current.hasAccounts || !active) {
    return (
      <Routes>
        <Route path="/" element={<Shown screen={<WelcomePage />} />} />
        <Route path="*" element={<Navigate to="/" replace />} />
      </Routes>
    );
  }

  const home = `/dashboard/${active.id}`;
  const toHome = <Navigate to={home} replace />;
  return (
    <Suspense fallback={loading}>
      <Routes>
        <Route path="/" element={toHome} />
        <Route path="/dashboard" element={toHome} />
        <Route
          path="/dashboard/:account"
          element={<Shown screen={<DashboardLayout accountIds={agreed.current.accountIds} home={home} />} />}
        >
          <Route index element={guarded(<DashboardHome />)} />
          <Route path="products" element={guarded(<ProductsPage />)} />
          <Route path="policies" element={guarded(<PoliciesPage />)} />
          <Route path="licenses" element={guarded(<LicensesPage />)} />
          <Route path="machines" element={guarded(<MachinesPage />)} />
          <Route path="users" element={guarded(<UsersPage />)} />
          <Route path="webhook-endpoints" element={guarded(<WebhookEndpointsPage />)} />
          <Route path="webhook-events" element={guarded(<WebhookEventsPage />)} />
          <Route path="settings" element={guarded(<SettingsPage />)} />
          <Route path="*" element={toHome} />
        </Route>
        <Route path="*" element={toHome} />
      </Routes>
    </Suspense>
  );
}
