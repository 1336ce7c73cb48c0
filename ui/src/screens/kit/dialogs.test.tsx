// What every form and confirmation dialog does alike, tried on real dialogs of the screens:
// one request per confirmation, an outcome only for the opening that started it, the failure in
// view, the messages of hidden fields, and a failed drawing kept inside its screen.
import { act, fireEvent, screen, waitFor, within } from "@testing-library/react";
import { PackageIcon } from "lucide-react";
import userEvent from "@testing-library/user-event";
import { useState, type ReactNode } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type {
  LicenseResponse,
  MachineResponse,
  PolicyResponse,
  ProductResponse,
  UserResponse,
  WebhookEndpointResponse,
} from "@/bindings";
import { DeleteLicenseDialog, EditLicenseDialog, RevokeLicenseDialog } from "@/screens/licenses/dialogs";
import { DeactivateMachineDialog, EditMachineDialog } from "@/screens/machines/dialogs";
import { CreatePolicyDialog, DeletePolicyDialog, EditPolicyDialog } from "@/screens/policies/dialogs";
import { DeleteWebhookEndpointDialog, EditWebhookEndpointDialog } from "@/screens/webhook-endpoints/dialogs";
import { CreateProductDialog, DeleteProductDialog, EditProductDialog } from "@/screens/products/dialogs";
import { ProductsPage } from "@/screens/products/ProductsPage";
import { BanUserDialog, CreateUserDialog, EditUserDialog } from "@/screens/users/dialogs";
import { policyRecord, productRecord } from "@/test/records";
import { NativeRefusal } from "@/test/rpcHost";
import { fakeIntersectionObservers, renderScreen } from "@/test/screens";
import { ListErrorView, ListPage } from ".";

const product = productRecord;

const user = (id: string, email: string) =>
  ({ id, email, status: "active", role: "user", full_name: null, first_name: null, last_name: null }) as UserResponse;

/** An answer the test releases when it wants. */
function held<T>() {
  let release!: (value: T) => void;
  let refuse!: (failure: unknown) => void;
  const promise = new Promise<T>((resolve, reject) => {
    release = resolve;
    refuse = reject;
  });
  return { promise, release, refuse };
}

const common = {
  "service_info.supports_product_code": () => true,
  "product.list_products": () => [product()],
};

beforeEach(() => {
  vi.spyOn(console, "error").mockImplementation(() => {});
});
afterEach(() => {
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
});

describe("a dialog's change runs once", () => {
  it("two clicks of one frame on a form's submit create one record", async () => {
    const answer = held<ProductResponse>();
    const view = renderScreen(<CreateProductDialog isOpen onOpenChange={() => {}} />, {
      ...common,
      "product.create_product": () => answer.promise,
    });
    const dialog = await screen.findByRole("dialog", { name: "Create New Product" });
    await userEvent.type(within(dialog).getByLabelText("Product Name *"), "Studio");
    const submit = within(dialog).getByRole("button", { name: "Create Product" });
    fireEvent.click(submit);
    fireEvent.click(submit);
    await waitFor(() => expect(view.inputs("product.create_product")).toHaveLength(1));
    expect(within(dialog).getByRole("button", { name: "Creating..." })).toBeDisabled();
    await act(async () => answer.release(product()));
    // Three more submits after the success, while the dialog closes: still one request.
    fireEvent.submit(dialog.querySelector("form")!);
    await new Promise((resolve) => setTimeout(resolve, 50));
    expect(view.inputs("product.create_product")).toHaveLength(1);
  }, 30_000);

  it("a double click on a typed confirmation sends one deletion and no failure", async () => {
    const alert = vi.spyOn(window, "alert").mockImplementation(() => {});
    let deletes = 0;
    const view = renderScreen(<DeleteProductDialog isOpen onOpenChange={() => {}} product={product()} />, {
      ...common,
      "product.delete_product": async () => {
        deletes += 1;
        await new Promise((resolve) => setTimeout(resolve, 20));
        if (deletes > 1) throw new NativeRefusal(404, "Failed to delete product: not found");
        return null;
      },
    });
    const dialog = await screen.findByRole("dialog", { name: "Delete Product" });
    await userEvent.type(within(dialog).getByPlaceholderText("Enter product name"), "Studio");
    const confirm = within(dialog).getByRole("button", { name: "Yes, Delete Product" });
    fireEvent.click(confirm);
    fireEvent.click(confirm);
    await waitFor(() => expect(view.inputs("product.delete_product")).toHaveLength(1));
    await new Promise((resolve) => setTimeout(resolve, 60));
    expect(view.inputs("product.delete_product")).toHaveLength(1);
    expect(alert).not.toHaveBeenCalled();
  }, 30_000);
});

/** A screen's dialog opened and closed by the test, as the screen's dialog state does. */
function Opened({ children }: { children: (open: boolean, setOpen: (open: boolean) => void) => React.ReactNode }) {
  const [open, setOpen] = useState(true);
  return (
    <>
      <button type="button" onClick={() => setOpen(true)}>
        Open again
      </button>
      {children(open, setOpen)}
    </>
  );
}

describe("an outcome belongs to the opening that started it", () => {
  it("a failure that lands after the dialog was closed shows its toast, not an alert in the next opening", async () => {
    const answer = held<UserResponse>();
    renderScreen(
      <Opened>{(open, setOpen) => <CreateUserDialog isOpen={open} onOpenChange={setOpen} />}</Opened>,
      { "user.create_user": () => answer.promise },
    );
    let dialog = await screen.findByRole("dialog", { name: "Create New User" });
    await userEvent.type(within(dialog).getByLabelText("Email *"), "ada@example.test");
    await userEvent.click(within(dialog).getByRole("button", { name: "Create User" }));
    expect(await within(dialog).findByRole("button", { name: "Creating..." })).toBeDisabled();
    await userEvent.keyboard("{Escape}");
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    await userEvent.click(screen.getByRole("button", { name: "Open again" }));
    dialog = await screen.findByRole("dialog", { name: "Create New User" });
    // The new opening is not busy with the old call.
    expect(within(dialog).getByRole("button", { name: "Create User" })).toBeEnabled();
    await act(async () => answer.refuse(new NativeRefusal(422, "Failed to create user: email taken")));
    expect(await screen.findByText("Failed to create user: email taken")).toBeInTheDocument();
    expect(within(dialog).queryByRole("alert")).toBeNull();
    expect(screen.getByRole("dialog", { name: "Create New User" })).toBeInTheDocument();
  }, 30_000);

  it("a success that lands after the dialog moved to another record does not close it", async () => {
    const answer = held<null>();
    const ada = user("u-1", "ada@example.test");
    const bob = user("u-2", "bob@example.test");
    const closes: boolean[] = [];
    function Harness() {
      const [selected, setSelected] = useState<UserResponse>(ada);
      return (
        <>
          <button type="button" onClick={() => setSelected(bob)}>
            Bob
          </button>
          <BanUserDialog isOpen user={selected} onOpenChange={(open) => closes.push(open)} />
        </>
      );
    }
    renderScreen(<Harness />, { "user.ban_user": () => answer.promise });
    const dialog = await screen.findByRole("alertdialog", { name: "Ban User" });
    await userEvent.click(within(dialog).getByRole("button", { name: "Ban User" }));
    expect(await within(dialog).findByRole("button", { name: "Banning..." })).toBeDisabled();
    fireEvent.click(screen.getByRole("button", { name: "Bob", hidden: true }));
    expect(await within(dialog).findByText("bob@example.test")).toBeInTheDocument();
    expect(within(dialog).getByRole("button", { name: "Ban User" })).toBeEnabled();
    await act(async () => answer.release(null));
    // The toast of Ada's ban shows; Bob's dialog stays open.
    expect(await screen.findByText('User "ada@example.test" banned successfully!')).toBeInTheDocument();
    expect(closes).toEqual([]);
  }, 30_000);
});

/**
 * Renders a dialog as the screens do: one selection drives both the open flag and the record,
 * and the dialog renders nothing once a close clears the selection.
 */
function AsScreens<T extends { id: string }>({
  records,
  dialog,
}: {
  records: T[];
  dialog: (record: T | null, open: boolean, onOpenChange: (open: boolean) => void) => ReactNode;
}) {
  const [selected, setSelected] = useState<T | null>(null);
  return (
    <>
      {records.map((record) => (
        <button key={record.id} type="button" onClick={() => setSelected(record)}>
          {`Open ${record.id}`}
        </button>
      ))}
      {dialog(selected, selected !== null, (open) => {
        if (!open) setSelected(null);
      })}
    </>
  );
}

const licence = (id: string, name: string) =>
  ({
    id, key: null, name, expiry: null, status: "ACTIVE", uses: 0, max_machines: 0, max_cores: null, max_uses: null,
    max_processes: null, max_users: null, protected: false, suspended: false, permissions: [], policy: "pol-1",
    metadata: {}, account_id: null, product_id: "prod-1", group_id: null, owner_id: null,
  }) as LicenseResponse;
const machine = (id: string, name: string) =>
  ({ id, fingerprint: `fp-${id}`, name, platform: null, hostname: null, ip: null, cores: null, metadata: null,
    require_heartbeat: false, heartbeat_status: "NOT_STARTED", heartbeat_duration: null, created: "", updated: "" }) as MachineResponse;
const endpoint = (id: string, url: string) =>
  ({ id, url, subscriptions: ["*"], signature_algorithm: "ed25519", created: "", updated: "", account_id: null,
    environment_id: null }) as WebhookEndpointResponse;

const lateLists = {
  ...common,
  "policy.list_policies": () => [policyRecord({ id: "pol-1", name: "Yearly" })],
  "user.list_users": () => [] as UserResponse[],
};

/** Changes the first field named `field` to `text` (a form) or types `text` (a confirmation). */
async function fill(dialog: HTMLElement, field: string, text: string) {
  const input = (
    field === "confirmation" ? dialog.querySelector("#confirmation") : within(dialog).getByLabelText(field)
  ) as HTMLInputElement;
  await userEvent.clear(input);
  await userEvent.type(input, text);
  return input;
}

interface LateCase {
  title: string;
  procedure: string;
  /** The two records, A and B. */
  records: { id: string }[];
  // A method, so that each case's dialog may take its own record kind.
  dialog(record: { id: string } | null, open: boolean, onOpenChange: (open: boolean) => void): ReactNode;
  /** The field to fill in A's dialog before starting its change, and the text. */
  field: string;
  startText: string;
  button: string;
  /** The text typed into B's dialog, which must survive A's late outcome. */
  laterText: string;
  /** What the change answers on success: the changed record, or null. */
  result?: unknown;
  /** The deletion that tells a failure in a window alert and a success by the row leaving. */
  alerts?: true;
}

const lateCases: LateCase[] = [
  {
    title: "Edit License", procedure: "license.update_license", records: [licence("lic-a", "Alpha"), licence("lic-b", "Beta")],
    dialog: (r: LicenseResponse | null, open, change) => <EditLicenseDialog isOpen={open} onOpenChange={change} license={r} />,
    field: "License Name", startText: "Alpha 2", button: "Update License", laterText: "Beta 2",
    result: licence("lic-a", "Alpha 2"),
  },
  {
    title: "Edit Product", procedure: "product.update_product",
    records: [productRecord({ id: "p-a", name: "Alpha" }), productRecord({ id: "p-b", name: "Beta" })],
    dialog: (r: ProductResponse | null, open, change) => (
      <EditProductDialog isOpen={open} onOpenChange={change} product={r} supportsProductCode />
    ),
    field: "Product Name *", startText: "Alpha 2", button: "Update Product", laterText: "Beta 2",
    result: productRecord({ id: "p-a", name: "Alpha 2" }),
  },
  {
    title: "Edit Policy", procedure: "policy.update_policy",
    records: [policyRecord({ id: "pol-a", name: "Alpha" }), policyRecord({ id: "pol-b", name: "Beta" })],
    dialog: (r: PolicyResponse | null, open, change) => <EditPolicyDialog isOpen={open} onOpenChange={change} policy={r} />,
    field: "Policy Name *", startText: "Alpha 2", button: "Update Policy", laterText: "Beta 2",
    result: policyRecord({ id: "pol-a", name: "Alpha 2" }),
  },
  {
    title: "Edit Machine", procedure: "machine.update_machine", records: [machine("m-a", "Alpha"), machine("m-b", "Beta")],
    dialog: (r: MachineResponse | null, open, change) => <EditMachineDialog isOpen={open} onOpenChange={change} machine={r} />,
    field: "Name", startText: "Alpha 2", button: "Update Machine", laterText: "Beta 2",
    result: machine("m-a", "Alpha 2"),
  },
  {
    title: "Edit User", procedure: "user.update_user",
    records: [user("u-a", "alpha@example.test"), user("u-b", "beta@example.test")],
    dialog: (r: UserResponse | null, open, change) => <EditUserDialog isOpen={open} onOpenChange={change} user={r} />,
    field: "First Name", startText: "Alpha", button: "Update User", laterText: "Beta",
    result: { ...user("u-a", "alpha@example.test"), first_name: "Alpha" },
  },
  {
    title: "Edit Webhook Endpoint", procedure: "webhook_endpoint.update_webhook_endpoint",
    records: [endpoint("w-a", "https://alpha.example/hook"), endpoint("w-b", "https://beta.example/hook")],
    dialog: (r: WebhookEndpointResponse | null, open, change) => (
      <EditWebhookEndpointDialog isOpen={open} onOpenChange={change} endpoint={r} />
    ),
    field: "Endpoint URL", startText: "https://alpha.example/2", button: "Update Webhook Endpoint",
    laterText: "https://beta.example/2", result: endpoint("w-a", "https://alpha.example/2"),
  },
  {
    title: "Delete License", procedure: "license.delete_license", records: [licence("lic-a", "Alpha"), licence("lic-b", "Beta")],
    dialog: (r: LicenseResponse | null, open, change) => <DeleteLicenseDialog isOpen={open} onOpenChange={change} license={r} />,
    field: "confirmation", startText: "Alpha", button: "Yes, Delete License", laterText: "Bet",
  },
  {
    title: "Revoke License", procedure: "license.revoke_license", records: [licence("lic-a", "Alpha"), licence("lic-b", "Beta")],
    dialog: (r: LicenseResponse | null, open, change) => <RevokeLicenseDialog isOpen={open} onOpenChange={change} license={r} />,
    field: "confirmation", startText: "Alpha", button: "Yes, Revoke License", laterText: "Bet",
  },
  {
    title: "Delete Product", procedure: "product.delete_product",
    records: [productRecord({ id: "p-a", name: "Alpha" }), productRecord({ id: "p-b", name: "Beta" })],
    dialog: (r: ProductResponse | null, open, change) => <DeleteProductDialog isOpen={open} onOpenChange={change} product={r} />,
    field: "confirmation", startText: "Alpha", button: "Yes, Delete Product", laterText: "Bet", alerts: true,
  },
  {
    title: "Delete Policy", procedure: "policy.delete_policy",
    records: [policyRecord({ id: "pol-a", name: "Alpha" }), policyRecord({ id: "pol-b", name: "Beta" })],
    dialog: (r: PolicyResponse | null, open, change) => <DeletePolicyDialog isOpen={open} onOpenChange={change} policy={r} />,
    field: "confirmation", startText: "Alpha", button: "Yes, Delete Policy", laterText: "Bet",
  },
  {
    title: "Deactivate Machine", procedure: "machine.deactivate_machine", records: [machine("m-a", "Alpha"), machine("m-b", "Beta")],
    dialog: (r: MachineResponse | null, open, change) => (
      <DeactivateMachineDialog isOpen={open} onOpenChange={change} machine={r} />
    ),
    field: "confirmation", startText: "Alpha", button: "Yes, Deactivate Machine", laterText: "Bet",
  },
  {
    title: "Delete Webhook Endpoint", procedure: "webhook_endpoint.delete_webhook_endpoint",
    records: [endpoint("w-a", "https://alpha.example/hook"), endpoint("w-b", "https://beta.example/hook")],
    dialog: (r: WebhookEndpointResponse | null, open, change) => (
      <DeleteWebhookEndpointDialog isOpen={open} onOpenChange={change} endpoint={r} />
    ),
    field: "confirmation", startText: "alpha.example", button: "Yes, Delete Webhook Endpoint", laterText: "bet",
  },
];

describe("an outcome that lands after the screen removed its dialog", () => {
  const outcomes = ["failure", "success"] as const;
  for (const c of lateCases) {
    for (const outcome of outcomes) {
      it(`${c.title}: a late ${outcome} shows its toast and leaves the next record's dialog and its text alone`, async () => {
        const answer = held<unknown>();
        const alert = vi.spyOn(window, "alert").mockImplementation(() => {});
        const [a, b] = c.records;
        renderScreen(<AsScreens records={c.records} dialog={(r, open, change) => c.dialog(r, open, change)} />, {
          ...lateLists,
          [c.procedure]: () => answer.promise,
        });
        await userEvent.click(screen.getByRole("button", { name: `Open ${a.id}` }));
        let dialog = await screen.findByRole("dialog");
        await fill(dialog, c.field, c.startText);
        await userEvent.click(within(dialog).getByRole("button", { name: c.button }));
        // Running: the dialog's buttons are disabled until the answer comes.
        await waitFor(() => expect(within(dialog).getByRole("button", { name: "Cancel" })).toBeDisabled());
        await userEvent.keyboard("{Escape}");
        await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
        await userEvent.click(screen.getByRole("button", { name: `Open ${b.id}` }));
        dialog = await screen.findByRole("dialog");
        const typed = await fill(dialog, c.field, c.laterText);
        await act(async () =>
          outcome === "failure" ? answer.refuse(new Error("late refusal")) : answer.release(c.result ?? null),
        );
        // The outcome is told as the dialog tells it: a failure is never silent.
        if (c.alerts && outcome === "failure") await waitFor(() => expect(alert).toHaveBeenCalled());
        else if (outcome === "failure") expect(await screen.findByText(/late refusal|Failed to/)).toBeInTheDocument();
        else if (!c.alerts) expect(await screen.findByText(/successfully/)).toBeInTheDocument();
        // B's dialog stays open with what was typed into it, and no alert from A.
        expect(screen.getByRole("dialog")).toBe(dialog);
        expect(typed).toHaveValue(c.laterText);
        expect(within(dialog).queryByRole("alert")).toBeNull();
      }, 30_000);
    }
  }
});

describe("typed confirmations of the screens", () => {
  it.each([
    ["a webhook endpoint with an empty URL is confirmed by its id", "w-empty"],
  ])("%s", async (_name, token) => {
    renderScreen(
      <DeleteWebhookEndpointDialog isOpen onOpenChange={() => {}} endpoint={endpoint("w-empty", "")} />,
      {},
    );
    const dialog = await screen.findByRole("dialog");
    expect(within(dialog).getByText(token, { selector: "code" })).toBeInTheDocument();
    await fill(dialog, "confirmation", token);
    expect(within(dialog).getByRole("button", { name: "Yes, Delete Webhook Endpoint" })).toBeEnabled();
  });

  it("a licence named in one Unicode form is confirmed by typing the other", async () => {
    renderScreen(<DeleteLicenseDialog isOpen onOpenChange={() => {}} license={licence("lic-1", "Caf\u00e9  Pro")} />, lateLists);
    const dialog = await screen.findByRole("dialog");
    await fill(dialog, "confirmation", "Cafe\u0301  Pro");
    expect(within(dialog).getByRole("button", { name: "Yes, Delete License" })).toBeEnabled();
  });
});

describe("where a failure shows", () => {
  it("the alert of a refused form sits above its scrolling body, in view however far it is scrolled", async () => {
    renderScreen(<EditProductDialog isOpen onOpenChange={() => {}} product={product()} supportsProductCode />, {
      ...common,
      "product.update_product": () => {
        throw new NativeRefusal(422, "Failed to update product: name taken");
      },
    });
    const dialog = await screen.findByRole("dialog", { name: "Edit Product" });
    const body = dialog.querySelector('[data-slot="form-dialog-body"]')!;
    await userEvent.type(within(dialog).getByLabelText("Product Name *"), " 2");
    body.scrollTop = 400;
    await userEvent.click(within(dialog).getByRole("button", { name: "Update Product" }));
    const alert = await within(dialog).findByRole("alert");
    expect(alert).toHaveTextContent("Failed to update product: name taken");
    expect(body.contains(alert)).toBe(false);
    expect(alert.compareDocumentPosition(body) & Node.DOCUMENT_POSITION_FOLLOWING).toBeTruthy();
  }, 30_000);
});

describe("a refused submit shows every message", () => {
  const policyLists = {
    "product.list_products": () => [product()],
    "policy.create_policy": () => ({}) as PolicyResponse,
  };

  async function policyDialog() {
    const view = renderScreen(<CreatePolicyDialog isOpen onOpenChange={() => {}} />, policyLists);
    const dialog = await screen.findByRole("dialog", { name: "Create New Policy" });
    await userEvent.type(within(dialog).getByLabelText("Policy Name *"), "Basic");
    return { view, dialog };
  }

  it("opens the closed section holding an invalid field and shows its message", async () => {
    const { view, dialog } = await policyDialog();
    const advanced = within(dialog).getByRole("button", { name: "Advanced Settings" });
    await userEvent.click(advanced);
    await userEvent.type(within(dialog).getByLabelText("Max Cores"), "-3");
    await userEvent.click(advanced);
    expect(within(dialog).queryByLabelText("Max Cores")).toBeNull();
    await userEvent.click(within(dialog).getByRole("button", { name: "Create Policy" }));
    expect(await within(dialog).findByText("Max cores must be positive")).toBeInTheDocument();
    await waitFor(() => expect(within(dialog).getByLabelText("Max Cores")).toHaveFocus());
    expect(view.inputs("policy.create_policy")).toEqual([]);
  }, 30_000);

  it("text the web view cannot read as a number is refused as such, never sent as unlimited", async () => {
    const { view, dialog } = await policyDialog();
    const duration = within(dialog).getByLabelText("Duration (seconds)");
    // WebKit lets "30d" into a number input: its value reads empty, only badInput tells.
    Object.defineProperty(duration, "validity", { configurable: true, value: { badInput: true } });
    fireEvent.input(duration, { target: { value: "" } });
    await userEvent.click(within(dialog).getByRole("button", { name: "Create Policy" }));
    expect(await within(dialog).findByText("Duration must be a number")).toBeInTheDocument();
    expect(view.inputs("policy.create_policy")).toEqual([]);
  }, 30_000);

  it("shows a field its switched-off switch hides while the field holds a message", async () => {
    const { view, dialog } = await policyDialog();
    await userEvent.click(within(dialog).getByRole("button", { name: "Advanced Settings" }));
    const heartbeat = within(dialog).getByRole("switch", { name: "Require Heartbeat" });
    await userEvent.click(heartbeat);
    await userEvent.type(within(dialog).getByLabelText("Heartbeat Duration (seconds)"), "-3");
    await userEvent.click(heartbeat);
    expect(within(dialog).queryByLabelText("Heartbeat Duration (seconds)")).toBeNull();
    await userEvent.click(within(dialog).getByRole("button", { name: "Create Policy" }));
    expect(await within(dialog).findByText("Heartbeat duration must be positive")).toBeInTheDocument();
    expect(within(dialog).getByLabelText("Heartbeat Duration (seconds)")).toHaveValue(-3);
    expect(view.inputs("policy.create_policy")).toEqual([]);
  }, 30_000);
});

describe("a failure while drawing a screen", () => {
  it("shows the screen's error view with the failure, inside the page", async () => {
    function Broken(): never {
      throw new Error("cannot draw this row");
    }
    renderScreen(
      <ListPage
        title="Products"
        isInitialLoading={false}
        error={null}
        skeleton={null}
        errorView={
          <ListErrorView
            title="Products"
            icon={PackageIcon}
            heading="Failed to load products"
            text="There was an error loading your products. Please try again."
            error={null}
            consoleLine="Products error:"
          />
        }
      >
        <Broken />
      </ListPage>,
      {},
    );
    expect(await screen.findByText("Failed to load products")).toBeInTheDocument();
    expect(console.error).toHaveBeenCalledWith("Products error:", expect.objectContaining({ message: "cannot draw this row" }));
  });

  it("a product whose platforms are named like an object's own members draws as any other", async () => {
    fakeIntersectionObservers();
    renderScreen(<ProductsPage />, {
      ...common,
      "product.list_products": () => [product({ platforms: ["constructor", "toString", "__proto__"] })],
    });
    expect(await screen.findByText("Studio")).toBeInTheDocument();
    expect(screen.getByText("Constructor")).toBeInTheDocument();
    expect(screen.queryByText("Failed to load products")).toBeNull();
  });
});
