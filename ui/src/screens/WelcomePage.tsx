import { PlusIcon } from "lucide-react";
import { Suspense, useState } from "react";
import { appLogo } from "@/app/logo";
import { useAccounts } from "@/data/accounts";
import { Button } from "@/kit/button";
import { Card, CardContent } from "@/kit/card";
import { AddAccountDialog } from "@/app/lazyScreens";

export function WelcomePage() {
  const { error } = useAccounts();
  const [addOpen, setAddOpen] = useState(false);
  // The form's code is fetched when the pointer or the keyboard reaches the button, ahead of the
  // click: fetched and run while the card first settles, it kept ~3 MB more in the web process.
  const [formWanted, setFormWanted] = useState(false);
  const wantForm = () => setFormWanted(true);

  if (error) {
    return (
      <div className="flex h-full items-center justify-center text-2xl text-red-500">
        Error loading accounts: {error.message}
      </div>
    );
  }

  return (
    <div className="container mx-auto p-6">
      <div className="flex min-h-[80vh] items-center justify-center">
        <Card className="w-full max-w-lg">
          <CardContent className="pt-8 pb-8">
            <div className="flex flex-col items-center text-center space-y-6">
              <div className="mx-auto w-24 h-24 rounded-2xl overflow-hidden">
                <img src={appLogo} alt="Quorvel Logo" className="h-full w-full object-cover" />
              </div>
              <h1 className="text-2xl font-bold">Welcome to Quorvel</h1>
              <p className="text-muted-foreground max-w-sm text-center">
                Get started by connecting your first Keygen account to manage licenses, products, and more.
              </p>
              <Button size="lg" onPointerEnter={wantForm} onFocus={wantForm} onClick={() => setAddOpen(true)}>
                <PlusIcon />
                Connect Your First Account
              </Button>
            </div>
          </CardContent>
        </Card>
      </div>
      {(formWanted || addOpen) && (
        <Suspense fallback={null}>
          <AddAccountDialog open={addOpen} onOpenChange={setAddOpen} />
        </Suspense>
      )}
    </div>
  );
}
