import { SidebarTrigger } from "@/kit/sidebar";

export function PageHeader({ title }: { title: string }) {
  return (
    <div className="flex items-center justify-between">
      <div className="flex items-center gap-2">
        <SidebarTrigger className="-ml-1" />
        <h1 className="text-lg font-bold">{title}</h1>
      </div>
    </div>
  );
}
