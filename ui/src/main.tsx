import "./kit/styles.css";
import { createRoot } from "react-dom/client";
import { BrowserRouter } from "react-router";
import { App } from "./app/App";
import { installDesktopGuards } from "./app/desktopGuards";
// Made as the page's code loads, so its answer listener exists before any call.
import "./data/rpcClient";

installDesktopGuards();

createRoot(document.getElementById("root")!).render(
  <BrowserRouter>
    <App />
  </BrowserRouter>,
);
