import { PlusIcon, SettingsIcon } from "lucide-react";
import { useState } from "react";
import { Link, useParams } from "react-router";
import { Button } from "@/kit/button";
import { Card, CardContent } from "@/kit/card";
import { AddAccountDialog } from "@/layout/AddAccountDialog";

export function DashboardHome() {
  const { account } = useParams();
  const [addOpen, setAddOpen] = useState(false);
  const base = `/dashboard/${account ?? ""}`;

  return (
    <div className="container mx-auto p-6">
      <div className="flex min-h-[80vh] items-center justify-center">
        <Card className="w-full max-w-md">
          <CardContent className="pt-6">
            <div className="text-center mb-6">
              <SettingsIcon className="text-muted-foreground mx-auto mb-4 size-12" />
              <h1 className="text-2xl font-bold">Dashboard</h1>
              <p className="text-muted-foreground">Welcome to your Keygen management dashboard.</p>
            </div>
            <div className="space-y-4">
              <h3 className="text-muted-foreground text-sm font-medium">Quick Actions:</h3>
              <div className="grid grid-cols-2 gap-2">
                <Button variant="outline" className="flex-col h-auto py-4" asChild>
                  <Link to={`${base}/products`}>
                    <span className="font-medium">Products</span>
                    <span className="text-muted-foreground text-sm">Manage products</span>
                  </Link>
                </Button>
                <Button variant="outline" className="flex-col h-auto py-4" asChild>
                  <Link to={`${base}/licenses`}>
                    <span className="font-medium">Licenses</span>
                    <span className="text-muted-foreground text-sm">View licenses</span>
                  </Link>
                </Button>
              </div>
              <Button variant="outline" className="w-full" onClick={() => setAddOpen(true)}>
                <PlusIcon />
                Add Account
              </Button>
            </div>
          </CardContent>
        </Card>
      </div>
      <AddAccountDialog open={addOpen} onOpenChange={setAddOpen} />
    </div>
  );
}
