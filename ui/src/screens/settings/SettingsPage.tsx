import { useAccounts } from "@/data/accounts";
import { PageHeader } from "@/layout/PageHeader";
import { AccountInfoCard } from "./AccountInfoCard";
import { DangerZoneCard } from "./DangerZoneCard";

export function SettingsPage() {
  const { activeAccount } = useAccounts();
  return (
    <div className="flex flex-col h-full">
      <div className="flex-shrink-0 mb-3">
        <PageHeader title="Settings" />
      </div>
      <div className="flex-1 min-h-0 space-y-6 overflow-y-auto">
        {activeAccount && (
          <>
            <AccountInfoCard account={activeAccount} />
            <DangerZoneCard account={activeAccount} />
          </>
        )}
      </div>
    </div>
  );
}
