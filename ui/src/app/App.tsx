import { AppProviders } from "./AppProviders";
import { AppRoutes } from "./AppRoutes";

export function App() {
  return (
    <div className="h-full">
      <AppProviders>
        <AppRoutes />
      </AppProviders>
    </div>
  );
}
