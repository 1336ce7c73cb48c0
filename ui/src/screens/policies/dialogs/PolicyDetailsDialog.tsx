import { ChevronDownIcon, ChevronUpIcon } from "lucide-react";
import { useState, type ReactNode } from "react";
import type { PolicyResponse } from "@/bindings";
import { Badge } from "@/kit/badge";
import { Button } from "@/kit/button";
import { cn } from "@/kit/cn";
import { CopyableField, DetailField, DetailsDialog, formatDateTime, MetadataDetail } from "@/screens/kit";
import { useProductName } from "@/screens/licenses/owners";
import {
  authenticationStrategyLabel,
  capitalizeWords,
  expirationStrategyLabel,
  formatMachineLimit,
  formatPolicyDuration,
  policyAttributeBadges,
} from "../display";
import type { PolicyDialogProps } from "./shared";

/** A number member counts as set when neither null nor 0; a text when neither null nor empty. */
const isSet = (value: number | string | null | undefined) => value !== null && value !== undefined && value !== 0 && value !== "";

export function AttributeBadges({ policy }: { policy: PolicyResponse }) {
  return (
    <div className="flex flex-wrap gap-1">
      {policyAttributeBadges(policy).map((badge) => (
        <Badge key={badge.label} variant={badge.variant} className={cn("text-xs", badge.variant === "destructive" && "text-white")}>
          {badge.label}
        </Badge>
      ))}
    </div>
  );
}

function Value({ label, children, mono }: { label: string; children: ReactNode; mono?: boolean }) {
  return (
    <div>
      <div className="text-muted-foreground text-xs">{label}</div>
      <div className={cn("text-sm", mono && "font-mono")}>{children}</div>
    </div>
  );
}

function Group({ title, columns, children }: { title: string; columns: 2 | 3 | 4; children: ReactNode }) {
  const grid = { 2: "grid-cols-2", 3: "grid-cols-3", 4: "grid-cols-4" }[columns];
  return (
    <div className="space-y-2">
      <h4 className="text-sm font-medium">{title}</h4>
      <div className={cn("grid gap-3", grid)}>{children}</div>
    </div>
  );
}

function AdvancedSettings({ policy }: { policy: PolicyResponse }) {
  const limits = [policy.max_processes, policy.max_cores, policy.max_uses, policy.max_users];
  const uniqueness: [string, string | null][] = [
    ["Machine Uniqueness", policy.machine_uniqueness_strategy],
    ["Component Uniqueness", policy.component_uniqueness_strategy],
    ["Machine Matching", policy.machine_matching_strategy],
    ["Component Matching", policy.component_matching_strategy],
  ];
  const strategies: [string, string | null][] = [
    ["Overage Strategy", policy.overage_strategy],
    ["Transfer Strategy", policy.transfer_strategy],
  ];
  const leasing: [string, string | null][] = [
    ["Machine Leasing", policy.machine_leasing_strategy],
    ["Process Leasing", policy.process_leasing_strategy],
  ];
  const bases: [string, string | null][] = [
    ["Expiration", policy.expiration_basis],
    ["Renewal", policy.renewal_basis],
    ["Heartbeat", policy.heartbeat_basis],
  ];
  const anySet = (pairs: [string, string | null][]) => pairs.some(([, v]) => isSet(v));
  const shown = (pairs: [string, string | null][]) => pairs.filter(([, v]) => isSet(v)) as [string, string][];
  return (
    <div className="space-y-4">
      {limits.some(isSet) && (
        <Group title="Resource Limits" columns={4}>
          {(["Processes", "Cores", "Uses", "Users"] as const).map((label, i) => (
            <Value key={label} label={label}>
              {isSet(limits[i]) ? limits[i] : "Unlimited"}
            </Value>
          ))}
        </Group>
      )}
      {anySet(uniqueness) && (
        <Group title="Uniqueness & Matching" columns={2}>
          {shown(uniqueness).map(([label, value]) => (
            <Value key={label} label={label}>
              {value}
            </Value>
          ))}
        </Group>
      )}
      {anySet(strategies) && (
        <Group title="Strategy Settings" columns={2}>
          {shown(strategies).map(([label, value]) => (
            <Value key={label} label={label}>
              <Badge variant="outline" className="font-normal">
                {value}
              </Badge>
            </Value>
          ))}
        </Group>
      )}
      {anySet(leasing) && (
        <Group title="Leasing Strategies" columns={2}>
          {shown(leasing).map(([label, value]) => (
            <Value key={label} label={label}>
              {value}
            </Value>
          ))}
        </Group>
      )}
      {anySet(bases) && (
        <Group title="Timing Basis" columns={3}>
          {shown(bases).map(([label, value]) => (
            <Value key={label} label={label} mono>
              {value}
            </Value>
          ))}
        </Group>
      )}
      {policy.use_pool && (
        <div className="space-y-2">
          <h4 className="text-sm font-medium">Pool Settings</h4>
          <div className="flex items-center gap-2">
            <Badge className="text-xs">Pool Enabled</Badge>
            {isSet(policy.max_licenses) && <span className="text-sm">Max {policy.max_licenses} licenses</span>}
          </div>
        </div>
      )}
      {policy.require_heartbeat && (
        <div className="space-y-2">
          <h4 className="text-sm font-medium">Heartbeat Configuration</h4>
          <Badge className="text-xs">Heartbeat Required</Badge>
          <div className="grid grid-cols-2 gap-3">
            {isSet(policy.heartbeat_duration) && (
              <Value label="Duration">
                {formatPolicyDuration(policy.heartbeat_duration)}{" "}
                <span className="text-muted-foreground text-xs">({policy.heartbeat_duration}s)</span>
              </Value>
            )}
            {isSet(policy.heartbeat_cull_strategy) && (
              <Value label="Cull Strategy" mono>
                {policy.heartbeat_cull_strategy}
              </Value>
            )}
            {isSet(policy.heartbeat_resurrection_strategy) && (
              <Value label="Resurrection" mono>
                {policy.heartbeat_resurrection_strategy}
              </Value>
            )}
          </div>
        </div>
      )}
      {policy.require_check_in && (
        <div className="space-y-2">
          <h4 className="text-sm font-medium">Check-in Configuration</h4>
          <Badge className="text-xs">Check-in Required</Badge>
          <div className="grid grid-cols-2 gap-3">
            {isSet(policy.check_in_interval) && (
              <Value label="Interval">{capitalizeWords(policy.check_in_interval ?? "")}</Value>
            )}
            {isSet(policy.check_in_interval_count) && <Value label="Count">{policy.check_in_interval_count}</Value>}
          </div>
        </div>
      )}
    </div>
  );
}

export function PolicyDetailsDialog({ isOpen, onOpenChange, policy }: PolicyDialogProps & { policy: PolicyResponse | null }) {
  const productName = useProductName(policy?.product_id);
  const [advanced, setAdvanced] = useState(false);
  if (!policy) return null;
  const toggle = (
    <Button variant="ghost" size="sm" className="h-6 px-2 text-xs" onClick={() => setAdvanced(!advanced)}>
      {advanced ? (
        <>
          Hide <ChevronUpIcon className="size-3" />
        </>
      ) : (
        <>
          Show <ChevronDownIcon className="size-3" />
        </>
      )}
    </Button>
  );
  return (
    <DetailsDialog
      open={isOpen}
      onOpenChange={(open) => {
        if (!open) setAdvanced(false);
        onOpenChange(open);
      }}
      title="Policy Details"
      description="View detailed information about this policy."
      className="max-w-2xl"
    >
      <DetailField label="Policy Name">
        <p className="text-sm font-medium">{policy.name}</p>
      </DetailField>
      <DetailField label="Product">
        <Badge variant="secondary">{productName}</Badge>
      </DetailField>
      <CopyableField label="Policy ID" value={policy.id} />
      <div className="grid grid-cols-2 gap-4">
        <DetailField label="Duration">
          {isSet(policy.duration) ? (
            <div className="flex items-center gap-2">
              <Badge variant="outline">{formatPolicyDuration(policy.duration)}</Badge>
              <span className="text-muted-foreground text-xs">({policy.duration} seconds)</span>
            </div>
          ) : (
            <p className="text-sm">Unlimited</p>
          )}
        </DetailField>
        <DetailField label="Max Machines">
          <p className="text-sm">{formatMachineLimit(policy.max_machines)}</p>
        </DetailField>
      </div>
      <div className="grid grid-cols-2 gap-4">
        <DetailField label="Expiration Strategy">
          <Badge variant="outline">{expirationStrategyLabel(policy.expiration_strategy)}</Badge>
        </DetailField>
        <DetailField label="Authentication Strategy">
          <Badge variant="outline">{authenticationStrategyLabel(policy.authentication_strategy)}</Badge>
        </DetailField>
      </div>
      <DetailField label="Policy Attributes">
        <AttributeBadges policy={policy} />
      </DetailField>
      <DetailField label="Advanced Settings" action={toggle}>
        {advanced && <AdvancedSettings policy={policy} />}
      </DetailField>
      <MetadataDetail value={policy.metadata} />
      <div className="grid grid-cols-2 gap-4">
        <DetailField label="Created">
          <p className="text-sm">{formatDateTime(policy.created)}</p>
        </DetailField>
        <DetailField label="Last Updated">
          <p className="text-sm">{formatDateTime(policy.updated)}</p>
        </DetailField>
      </div>
    </DetailsDialog>
  );
}
