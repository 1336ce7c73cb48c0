import { ChevronDownIcon, ChevronUpIcon } from "lucide-react";
import { useState, type ReactNode } from "react";
import type { AccountConfig } from "@/bindings";
import { Badge } from "@/kit/badge";
import { Button } from "@/kit/button";
import { Card, CardContent, CardHeader, CardTitle } from "@/kit/card";
import { Label } from "@/kit/label";

const PERMISSIONS_SHOWN = 4;
const captionClass = "text-xs uppercase tracking-wide text-muted-foreground/80 font-medium";

function Field({ caption, children }: { caption: string; children: ReactNode }) {
  return (
    <div>
      <Label className={captionClass}>{caption}</Label>
      <div className="mt-2">{children}</div>
    </div>
  );
}

function Permissions({ permissions }: { permissions: string[] }) {
  const [expanded, setExpanded] = useState(false);
  const long = permissions.length > PERMISSIONS_SHOWN;
  const shown = expanded || !long ? permissions : permissions.slice(0, PERMISSIONS_SHOWN);
  return (
    <div>
      <div className="flex items-center justify-between">
        <Label className={captionClass}>Permissions</Label>
        {long && (
          <Button variant="ghost" size="sm" onClick={() => setExpanded((e) => !e)}>
            {expanded ? "Show less" : `Show all (${permissions.length})`}
            {expanded ? <ChevronUpIcon /> : <ChevronDownIcon />}
          </Button>
        )}
      </div>
      <div className="mt-2 flex flex-wrap gap-1">
        {shown.map((permission, index) => (
          <Badge key={`${permission}-${index}`} variant="outline" className="font-mono">
            {permission}
          </Badge>
        ))}
        {long && !expanded && (
          <Badge variant="secondary" className="text-muted-foreground">
            +{permissions.length - PERMISSIONS_SHOWN} more
          </Badge>
        )}
      </div>
    </div>
  );
}

export function AccountInfoCard({ account }: { account: AccountConfig }) {
  return (
    <Card>
      <CardHeader>
        <CardTitle>Account Information</CardTitle>
      </CardHeader>
      <CardContent className="space-y-6">
        <Field caption="Account Name">
          <p className="text-sm">{account.name}</p>
        </Field>
        <Field caption="Account ID">
          <p className="font-mono text-sm break-all">{account.account_id}</p>
        </Field>
        <div className="grid grid-cols-2 gap-6">
          <Field caption="Domain">
            <p className="text-sm">{account.domain}</p>
          </Field>
          {account.token_kind && (
            <Field caption="Token Type">
              <Badge variant="secondary">{account.token_kind}</Badge>
            </Field>
          )}
        </div>
        {account.permissions.length > 0 && <Permissions permissions={account.permissions} />}
      </CardContent>
    </Card>
  );
}
