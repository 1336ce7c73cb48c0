// What a screen shows when drawing it fails outside its list frame (which shows the screen's
// own error view): the failure's message in place of the screen, the rest of the window intact.
import { AlertCircleIcon } from "lucide-react";
import type { ReactNode } from "react";
import { Alert, AlertDescription } from "@/kit/alert";
import { errorViewText } from "@/screens/kit/errors";
import { ScreenBoundary } from "@/screens/kit/ScreenBoundary";

function ScreenFailure({ failure }: { failure: unknown }) {
  return (
    <div className="flex h-full items-center justify-center p-6">
      <Alert variant="destructive" className="max-w-md">
        <AlertCircleIcon />
        <AlertDescription>{errorViewText(failure)}</AlertDescription>
      </Alert>
    </div>
  );
}

/** One screen of the dashboard behind its own boundary. */
export function guarded(screen: ReactNode): ReactNode {
  return <ScreenBoundary fallback={(failure) => <ScreenFailure failure={failure} />}>{screen}</ScreenBoundary>;
}
