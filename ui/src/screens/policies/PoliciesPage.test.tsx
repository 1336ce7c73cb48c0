import { screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { CreatePolicyRequestDto, ListPoliciesRequestDto, PolicyResponse, UpdatePolicyRequestDto } from "@/bindings";
import { NativeRefusal } from "@/test/rpcHost";
import { fakeIntersectionObservers, pagedRows, renderScreen, trackedEvents } from "@/test/screens";
import { PoliciesPage } from "./PoliciesPage";
import { policyRecord } from "@/test/records";

const products = [
  { id: "prod-1", name: "Desktop App" },
  { id: "prod-2", name: "Server" },
];

const product_id = (input: unknown) => (input as ListPoliciesRequestDto).product_id;

function serve(policies: PolicyResponse[], overrides: Record<string, (input: unknown) => unknown> = {}) {
  const store = [...policies];
  return {
    "product.list_products": () => products,
    "service_info.supports_product_code": () => true,
    "policy.list_policies": (input: unknown) =>
      pagedRows(store.filter((p) => !product_id(input) || p.product_id === product_id(input)))(input),
    "policy.create_policy": (input: unknown) => {
      const request = input as CreatePolicyRequestDto;
      const created = policyRecord({ id: `pol-${store.length + 1}`, name: `${request.name} (saved)` });
      store.push(created);
      return created;
    },
    "policy.update_policy": (input: unknown) => {
      const [id] = input as [string, UpdatePolicyRequestDto];
      return store.find((p) => p.id === id);
    },
    ...overrides,
  };
}

const many = (n: number) => Array.from({ length: n }, (_, i) => policyRecord({ id: `pol-${i + 1}`, name: `Policy ${i + 1}` }));

async function choose(user: ReturnType<typeof userEvent.setup>, label: string, option: string) {
  await user.click(screen.getByRole("combobox", { name: label }));
  await user.click(await screen.findByRole("option", { name: option }));
}

beforeEach(() => {
  vi.spyOn(console, "error").mockImplementation(() => {});
});
afterEach(() => {
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
});

describe("policies screen", () => {
  it("loads a second page of a full first one from the third-last row, then says where the list ends", async () => {
    const io = fakeIntersectionObservers();
    const { inputs } = renderScreen(<PoliciesPage />, serve(many(20)));
    await screen.findByText("Policy 20");
    expect(screen.queryByText("End of policies")).toBeNull();
    expect(io.watched().map((row) => within(row as HTMLElement).queryByText("Policy 18"))).not.toContain(null);
    io.reveal();
    expect(await screen.findByText("End of policies")).toBeInTheDocument();
    // The second page follows the last policy of the first.
    expect(inputs("policy.list_policies")).toContainEqual({
      limit: 20, page_size: 20, page_number: null, page_cursor: "pol-20", product_id: null,
    });
  });

  it("narrows the list to one product and back", async () => {
    const user = userEvent.setup({ delay: null });
    const { inputs } = renderScreen(
      <PoliciesPage />,
      serve([policyRecord({ id: "a", name: "On desktop" }), policyRecord({ id: "b", name: "On server", product_id: "prod-2" })]),
    );
    expect(await screen.findByText("On server")).toBeInTheDocument();
    await choose(user, "Filter by product", "Server");
    await waitFor(() => expect(screen.queryByText("On desktop")).toBeNull());
    expect(inputs("policy.list_policies")).toContainEqual({
      limit: 20, page_size: 20, page_number: 1, page_cursor: null, product_id: "prod-2",
    });
    await choose(user, "Filter by product", "All Products");
    expect(await screen.findByText("On desktop")).toBeInTheDocument();
  });

  it("offers every product in the filter, beyond the first page, and tells like names apart", async () => {
    const user = userEvent.setup({ delay: null });
    // 130 products: two pages of the all-records read; "Twin" twice, the older one on page two.
    const catalogue = [
      { id: "twin-new", name: "Twin", code: "new" },
      ...Array.from({ length: 127 }, (_, i) => ({ id: `p-${i}`, name: `Product ${i}`, code: null })),
      { id: "twin-old", name: "Twin", code: "old" },
      { id: "oldest", name: "Oldest Product", code: null },
    ];
    const { inputs } = renderScreen(
      <PoliciesPage />,
      serve([policyRecord({ id: "a", name: "On oldest", product_id: "oldest" })], {
        "product.list_products": pagedRows(catalogue),
      }),
    );
    await screen.findByText("On oldest");
    await user.click(screen.getByRole("combobox", { name: "Filter by product" }));
    expect(await screen.findByRole("option", { name: "Oldest Product" })).toBeInTheDocument();
    expect(screen.getByRole("option", { name: "Twin (new)" })).toBeInTheDocument();
    await user.click(screen.getByRole("option", { name: "Twin (old)" }));
    await waitFor(() =>
      expect(inputs("policy.list_policies")).toContainEqual({
        limit: 20, page_size: 20, page_number: 1, page_cursor: null, product_id: "twin-old",
      }),
    );
  });

  it("asks for a product before creating and sends nothing", async () => {
    const user = userEvent.setup({ delay: null });
    const { inputs } = renderScreen(<PoliciesPage />, serve([]));
    await screen.findByText("No policies found");
    await user.click(screen.getByRole("button", { name: "Add Policy" }));
    await user.type(await screen.findByLabelText("Policy Name *"), "Floating");
    await user.click(screen.getByRole("button", { name: "Create Policy" }));
    expect(await screen.findByText("Please select a product.")).toBeInTheDocument();
    expect(inputs("policy.create_policy")).toEqual([]);
    await choose(user, "Product *", "Desktop App");
    await user.click(screen.getByRole("button", { name: "Create Policy" }));
    await screen.findByText('Policy "Floating (saved)" created successfully!');
    expect(screen.queryByText("Please select a product.")).toBeNull();
  });

  it("creates with heartbeat and pool settings and names the saved policy in the toast", async () => {
    const user = userEvent.setup({ delay: null });
    const { inputs } = renderScreen(<PoliciesPage />, serve([]));
    await screen.findByText("No policies found");
    await user.click(screen.getByRole("button", { name: "Add Policy" }));
    await user.type(await screen.findByLabelText("Policy Name *"), "Floating");
    await choose(user, "Product *", "Desktop App");
    await user.click(screen.getByRole("button", { name: "Advanced Settings" }));
    await user.click(screen.getByRole("switch", { name: "Use License Pool" }));
    await user.type(screen.getByLabelText("Max Licenses in Pool"), "100");
    await user.click(screen.getByRole("switch", { name: "Require Heartbeat" }));
    await user.type(screen.getByLabelText("Heartbeat Duration (seconds)"), "300");
    await user.click(screen.getByRole("button", { name: "Create Policy" }));
    expect(await screen.findByText('Policy "Floating (saved)" created successfully!')).toBeInTheDocument();
    const [request] = inputs("policy.create_policy") as CreatePolicyRequestDto[];
    expect(request).toMatchObject({
      name: "Floating",
      product_id: "prod-1",
      use_pool: true,
      max_licenses: 100,
      require_heartbeat: true,
      heartbeat_duration: 300,
      require_check_in: false,
      max_processes: null,
      overage_strategy: null,
    });
    expect(trackedEvents()).toEqual(["Policy Created"]);
  });

  it("an edit sends only the emptied limit, as null", async () => {
    const user = userEvent.setup({ delay: null });
    const { inputs } = renderScreen(<PoliciesPage />, serve([policyRecord({ duration: 3600, max_machines: 5 })]));
    await screen.findByText("Basic");
    await user.click(screen.getByRole("button", { name: "Open menu" }));
    await user.click(screen.getByRole("menuitem", { name: "Edit Policy" }));
    const maxMachines = await screen.findByLabelText("Max Machines");
    expect(screen.getByLabelText("Duration (seconds)")).toHaveValue(3600);
    expect(screen.getByRole("combobox", { name: "Product *" })).toBeDisabled();
    expect(screen.getByRole("switch", { name: "Encrypted" })).toBeDisabled();
    await user.clear(maxMachines);
    await user.click(screen.getByRole("button", { name: "Update Policy" }));
    expect(await screen.findByText("Policy updated successfully")).toBeInTheDocument();
    const [[id, updates]] = inputs("policy.update_policy") as [string, UpdatePolicyRequestDto][];
    expect(id).toBe("pol-1");
    // Only the emptied limit goes out: the untouched duration and strategies stay as stored.
    expect(updates).toEqual({ max_machines: null });
    expect(trackedEvents()).toEqual(["Policy Updated"]);
  });

  it("keeps the delete dialog and the typed name after a refused delete", async () => {
    const user = userEvent.setup({ delay: null });
    renderScreen(
      <PoliciesPage />,
      serve([policyRecord()], {
        "policy.delete_policy": () => {
          throw new NativeRefusal(400, "Failed to delete policy: in use");
        },
      }),
    );
    await screen.findByText("Basic");
    await user.click(screen.getByRole("button", { name: "Open menu" }));
    await user.click(screen.getByRole("menuitem", { name: "Delete Policy" }));
    const dialog = await screen.findByRole("dialog");
    expect(within(dialog).getByText("Desktop App")).toBeInTheDocument();
    await user.type(within(dialog).getByPlaceholderText("Enter policy name"), "Basic ");
    await user.click(within(dialog).getByRole("button", { name: "Yes, Delete Policy" }));
    expect(await screen.findByText("Failed to delete policy")).toBeInTheDocument();
    expect(within(dialog).getByPlaceholderText("Enter policy name")).toHaveValue("Basic ");
    expect(trackedEvents()).toEqual([]);
  });

  it("shows the error card with the failure's message when the list fails", async () => {
    renderScreen(
      <PoliciesPage />,
      serve([], {
        "policy.list_policies": () => {
          throw new NativeRefusal(401, "Failed to fetch policies: token is invalid");
        },
      }),
    );
    expect(await screen.findByText("Error Loading Policies")).toBeInTheDocument();
    expect(screen.getByText("Failed to fetch policies: token is invalid")).toBeInTheDocument();
  });
});
