import { render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";
import { WEBHOOK_ENDPOINT_FORM_ID, WebhookEndpointForm } from "./Form";
import type { WebhookEndpointFormValues } from "./schema";

function renderForm(defaultValues?: Partial<WebhookEndpointFormValues>) {
  const onSubmit = vi.fn();
  render(
    <>
      <WebhookEndpointForm onSubmit={onSubmit} defaultValues={defaultValues} />
      <button type="submit" form={WEBHOOK_ENDPOINT_FORM_ID}>
        Save
      </button>
    </>,
  );
  return onSubmit;
}

describe("webhook endpoint form", { timeout: 90_000 }, () => {
  it("submits the boxes in the order they were ticked, the wildcard ticking nothing else", async () => {
    const onSubmit = renderForm();
    await userEvent.click(screen.getByLabelText("Endpoint URL"));
    await userEvent.paste("https://hooks.example.com/in");
    for (const label of ["User Created", "All Events", "License Created", "Machine Deleted"]) {
      await userEvent.click(screen.getByText(label));
    }
    await userEvent.click(screen.getByText("Machine Deleted"));
    expect(screen.getAllByRole("checkbox", { checked: true })).toHaveLength(3);
    await userEvent.click(screen.getByRole("button", { name: "Save" }));
    await waitFor(() => expect(onSubmit).toHaveBeenCalledTimes(1));
    expect(onSubmit.mock.calls[0][0]).toEqual({
      url: "https://hooks.example.com/in",
      subscriptions: ["user.created", "*", "license.created"],
      signature_algorithm: "ed25519",
    });
  });

  it("refuses a bare host name with its message", async () => {
    const onSubmit = renderForm();
    await userEvent.click(screen.getByLabelText("Endpoint URL"));
    await userEvent.paste("hooks.example.com");
    await userEvent.click(screen.getByRole("button", { name: "Save" }));
    expect(await screen.findByText("Please enter a valid URL")).toBeInTheDocument();
    expect(onSubmit).not.toHaveBeenCalled();
  });

  it("keeps an algorithm and subscriptions it has no option for and sends them back", async () => {
    const onSubmit = renderForm({
      url: "https://hooks.example.com/in",
      subscriptions: ["custom.kind", "user.created"],
      signature_algorithm: "Ed25519",
    });
    const trigger = screen.getByRole("combobox");
    expect(trigger).not.toHaveTextContent("Select algorithm");
    expect(trigger).not.toHaveTextContent("ED25519");
    expect(screen.getAllByRole("checkbox", { checked: true })).toHaveLength(1);
    await userEvent.click(screen.getByRole("button", { name: "Save" }));
    await waitFor(() => expect(onSubmit).toHaveBeenCalledTimes(1));
    expect(onSubmit.mock.calls[0][0]).toMatchObject({
      subscriptions: ["custom.kind", "user.created"],
      signature_algorithm: "Ed25519",
    });
  });

  it("shows the placeholder when the algorithm is given unset", () => {
    renderForm({ signature_algorithm: undefined });
    expect(screen.getByRole("combobox")).toHaveTextContent("Select algorithm");
  });
});
