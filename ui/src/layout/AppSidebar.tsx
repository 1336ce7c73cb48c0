import { ActivityIcon, BoxIcon, KeyIcon, MonitorIcon, SettingsIcon, ShieldIcon, UsersIcon, WebhookIcon, type LucideIcon } from "lucide-react";
import { Link, useLocation, useParams } from "react-router";
import {
  Sidebar,
  SidebarContent,
  SidebarGroup,
  SidebarGroupContent,
  SidebarGroupLabel,
  SidebarHeader,
  SidebarMenu,
  SidebarMenuButton,
  SidebarMenuItem,
  SidebarRail,
} from "@/kit/sidebar";
import { AccountSwitcher } from "./AccountSwitcher";

interface NavItem {
  title: string;
  suffix: string;
  icon: LucideIcon;
}

const navigation: { label: string; items: NavItem[] }[] = [
  {
    label: "Licensing",
    items: [
      { title: "Products", suffix: "/products", icon: BoxIcon },
      { title: "Policies", suffix: "/policies", icon: ShieldIcon },
      { title: "Licenses", suffix: "/licenses", icon: KeyIcon },
      { title: "Machines", suffix: "/machines", icon: MonitorIcon },
      { title: "Users", suffix: "/users", icon: UsersIcon },
    ],
  },
  {
    label: "Webhooks",
    items: [
      { title: "Endpoints", suffix: "/webhook-endpoints", icon: WebhookIcon },
      { title: "Events", suffix: "/webhook-events", icon: ActivityIcon },
    ],
  },
  { label: "Account", items: [{ title: "Settings", suffix: "/settings", icon: SettingsIcon }] },
];

/** A shell that draws its title bar over the page marks the page's root element so. */
function titleBarOverlaysPage(): boolean {
  return document.documentElement.dataset.titleBar === "overlay";
}

export function AppSidebar() {
  const { pathname } = useLocation();
  const { account } = useParams();
  const base = `/dashboard/${account ?? ""}`;

  return (
    <Sidebar collapsible="icon">
      {/* Where the window's title bar lies over the page, this strip keeps clear of it and is
          where the window is dragged; a window with its own title bar needs no strip. */}
      <SidebarHeader className={titleBarOverlaysPage() ? "pt-14" : undefined} data-quorvel-drag-region>
        <AccountSwitcher />
      </SidebarHeader>
      <SidebarContent>
        {navigation.map((group) => (
          <SidebarGroup key={group.label}>
            <SidebarGroupLabel className="uppercase">{group.label}</SidebarGroupLabel>
            <SidebarGroupContent>
              <SidebarMenu>
                {group.items.map((item) => {
                  const to = base + item.suffix;
                  return (
                    <SidebarMenuItem key={item.title} className="flex justify-center">
                      <SidebarMenuButton asChild tooltip={item.title} isActive={pathname === to}>
                        <Link to={to}>
                          <item.icon />
                          <span>{item.title}</span>
                        </Link>
                      </SidebarMenuButton>
                    </SidebarMenuItem>
                  );
                })}
              </SidebarMenu>
            </SidebarGroupContent>
          </SidebarGroup>
        ))}
      </SidebarContent>
      <SidebarRail />
    </Sidebar>
  );
}
