// The screens behind an active account, loaded as one piece: a first start shows only the
// welcome card and should not wait for them.
export { DashboardLayout } from "@/layout/DashboardLayout";
export { DashboardHome } from "@/screens/DashboardHome";
export { SettingsPage } from "@/screens/settings/SettingsPage";
