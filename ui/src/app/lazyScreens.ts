import { lazy } from "react";

// Loaded on first use, out of the page's first script; each import is made once and shared.
const dashboardScreens = () => import("./dashboardScreens");

export const DashboardLayout = lazy(() => dashboardScreens().then((m) => ({ default: m.DashboardLayout })));
export const DashboardHome = lazy(() => dashboardScreens().then((m) => ({ default: m.DashboardHome })));
export const SettingsPage = lazy(() => dashboardScreens().then((m) => ({ default: m.SettingsPage })));

/** The add-account form with its validation; fetched when the user reaches for it. */
export const AddAccountDialog = lazy(() =>
  import("@/layout/AddAccountDialog").then((m) => ({ default: m.AddAccountDialog })),
);

/** Toasts only ever follow a user's action, long after this has arrived. */
export const Toaster = lazy(() => import("@/kit/sonner").then((m) => ({ default: m.Toaster })));

// Each record screen is a chunk of its own, fetched the first time its route is opened.
export const ProductsPage = lazy(() => import("@/screens/products/ProductsPage"));
export const PoliciesPage = lazy(() => import("@/screens/policies/PoliciesPage"));
export const LicensesPage = lazy(() => import("@/screens/licenses/LicensesPage"));
export const MachinesPage = lazy(() => import("@/screens/machines/MachinesPage"));
export const UsersPage = lazy(() => import("@/screens/users/UsersPage"));
export const WebhookEndpointsPage = lazy(() => import("@/screens/webhook-endpoints/WebhookEndpointsPage"));
export const WebhookEventsPage = lazy(() => import("@/screens/webhook-events/WebhookEventsPage"));
