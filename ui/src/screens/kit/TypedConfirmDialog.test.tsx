import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import { describe, expect, it, vi } from "vitest";
import { confirmationName, matchesConfirmation, TypedConfirmDialog } from "./TypedConfirmDialog";

describe("typed confirmation", () => {
  it.each([
    ["Pro Plan", "Pro Plan", true],
    ["  Pro Plan  ", "Pro Plan", true],
    ["Pro Plan", " Pro Plan ", true],
    ["pro plan", "Pro Plan", false],
    ["Pro  Plan", "Pro Plan", false],
    ["", "Pro Plan", false],
    ["", "   ", false],
    ["   ", "", false],
    // One letter in either Unicode form: "é" as one code point, or "e" and a combining accent.
    ["Caf\u00e9", "Cafe\u0301", true],
    ["Cafe\u0301", "Caf\u00e9", true],
    ["Cafe", "Caf\u00e9", false],
    // Characters that draw nothing, in the stored name or in the typed text, are not asked for.
    ["Pro Plan", "Pro\u200b Plan", true],
    ["Pro Plan", "\ufeffPro Plan\u2060", true],
    ["Pro Plan", "Pro\u200d Pl\u00adan", true],
    ["Pro\u200c Plan", "Pro Plan", true],
    ["Cafe\u200b\u0301", "Caf\u00e9", true],
    // A space of another kind is a space; a missing one is still missing.
    ["Pro Plan", "Pro\u00a0Plan", true],
    ["Pro Plan", "Pro\u202fPlan", true],
    ["Pro\u00a0Plan", "Pro Plan", true],
    ["ProPlan", "Pro\u00a0Plan", false],
    ["ProPlan", "Pro\u200bPlan", true],
    ["pro plan", "Pro\u200b Plan", false],
    // Invisible characters alone are nothing typed.
    ["\u200b", "\u200b", false],
    ["\u200b\u00a0", "", false],
  ])("%j confirms %j: %s", (typed, name, expected) => {
    expect(matchesConfirmation(typed, name)).toBe(expected);
  });

  it.each([
    ["Studio", "prod-1", "Studio"],
    ["   ", "prod-1", "prod-1"],
    [null, "prod-1", "prod-1"],
    ["\u200b\u2060", "prod-1", "prod-1"],
    ["\u00a0", "prod-1", "prod-1"],
    ["Stu\u200bdio", "prod-1", "Stu\u200bdio"],
  ])("a record named %j with id %j is confirmed by typing %j", (name, id, token) => {
    expect(confirmationName(name, id)).toBe(token);
  });

  function Harness({ onConfirm, isPending = false }: { onConfirm: () => void; isPending?: boolean }) {
    const [open, setOpen] = useState(true);
    return (
      <>
        <button onClick={() => setOpen(true)}>reopen</button>
        <TypedConfirmDialog
          open={open}
          onOpenChange={setOpen}
          title="Delete Product"
          description="This action will permanently delete the product and cannot be undone."
          details={[{ label: "Product ID", value: "prod-1", mono: true }]}
          warning="All associated licenses, policies, and data will also be permanently deleted."
          name="Pro Plan"
          placeholder="Enter product name"
          confirmLabel="Yes, Delete Product"
          pendingLabel="Deleting Product..."
          isPending={isPending}
          onConfirm={onConfirm}
        />
      </>
    );
  }

  it("shows a name with runs of spaces exactly as it is, and typing what is shown confirms", async () => {
    render(
      <TypedConfirmDialog
        open
        onOpenChange={() => {}}
        title="Delete Product"
        description="Gone for good."
        details={[]}
        warning="Cannot be undone."
        name="Pro  Plan"
        placeholder="Enter product name"
        confirmLabel="Yes, Delete Product"
        pendingLabel="Deleting Product..."
        isPending={false}
        onConfirm={() => {}}
      />,
    );
    const shown = screen.getByText((_text, element) => element?.tagName === "CODE" && element.textContent === "Pro  Plan");
    // The web view collapses runs of blanks unless told to keep them.
    expect(shown).toHaveClass("whitespace-pre-wrap");
    await userEvent.type(screen.getByRole("textbox"), "Pro  Plan");
    expect(screen.getByRole("button", { name: "Yes, Delete Product" })).toBeEnabled();
  });

  it("enables the button only on a match and clears the text whenever it closes", async () => {
    const user = userEvent.setup();
    const onConfirm = vi.fn();
    render(<Harness onConfirm={onConfirm} />);
    const input = screen.getByLabelText("Type Pro Plan to confirm deletion");
    const confirm = () => screen.getByRole("button", { name: "Yes, Delete Product" });
    await user.type(input, "pro plan");
    expect(confirm()).toBeDisabled();
    await user.clear(input);
    await user.type(input, " Pro Plan ");
    expect(confirm()).toBeEnabled();
    await user.click(confirm());
    expect(onConfirm).toHaveBeenCalledOnce();
    await user.keyboard("{Escape}");
    await user.click(screen.getByText("reopen"));
    expect(screen.getByPlaceholderText("Enter product name")).toHaveValue("");
  });

  it("confirms with Enter in the field once the text matches, and not before", async () => {
    const user = userEvent.setup();
    const onConfirm = vi.fn();
    render(<Harness onConfirm={onConfirm} />);
    const input = screen.getByLabelText("Type Pro Plan to confirm deletion");
    await user.type(input, "Pro Pla{Enter}");
    expect(onConfirm).not.toHaveBeenCalled();
    await user.type(input, "n{Enter}");
    expect(onConfirm).toHaveBeenCalledOnce();
  });

  it("ignores Enter while the deletion runs", async () => {
    const onConfirm = vi.fn();
    const { rerender } = render(<Harness onConfirm={onConfirm} />);
    const input = screen.getByLabelText("Type Pro Plan to confirm deletion");
    await userEvent.type(input, "Pro Plan");
    rerender(<Harness onConfirm={onConfirm} isPending />);
    input.focus();
    await userEvent.keyboard("{Enter}");
    expect(onConfirm).not.toHaveBeenCalled();
  });

  it("locks the input and both buttons while the deletion runs", () => {
    render(<Harness onConfirm={() => {}} isPending />);
    expect(screen.getByRole("button", { name: "Deleting Product..." })).toBeDisabled();
    expect(screen.getByRole("button", { name: "Cancel" })).toBeDisabled();
    expect(screen.getByPlaceholderText("Enter product name")).toBeDisabled();
  });
});

describe("typed confirmation with its own rule and prompt", () => {
  it("is never enabled before anything is typed, whatever the caller's rule says", () => {
    render(
      <TypedConfirmDialog
        open
        onOpenChange={() => {}}
        title="Delete Product"
        description="This action will permanently delete the product and cannot be undone."
        details={[]}
        warning="All associated licenses, policies, and data will also be permanently deleted."
        name="  "
        matches={() => true}
        placeholder="Enter product name"
        confirmLabel="Yes, Delete Product"
        pendingLabel="Deleting Product..."
        isPending={false}
        onConfirm={() => {}}
      />,
    );
    expect(screen.getByRole("button", { name: "Yes, Delete Product" })).toBeDisabled();
  });

  it("confirms by the caller's rule and ends the prompt with the caller's words", async () => {
    const user = userEvent.setup();
    render(
      <TypedConfirmDialog
        open
        onOpenChange={() => {}}
        title="Revoke License"
        description="This action will permanently revoke the license and cannot be undone."
        details={[]}
        warning="Revoking this license will permanently disable it."
        warningTone="red"
        name="lic-1"
        matches={(typed) => typed.trim() === "lic-1"}
        prompt="to confirm revocation"
        placeholder="Enter license name or ID"
        confirmLabel="Yes, Revoke License"
        pendingLabel="Revoking License..."
        isPending={false}
        onConfirm={() => {}}
      />,
    );
    expect(screen.getByText("to confirm revocation", { exact: false })).toBeInTheDocument();
    const confirm = screen.getByRole("button", { name: "Yes, Revoke License" });
    await user.type(screen.getByPlaceholderText("Enter license name or ID"), "LIC-1");
    expect(confirm).toBeDisabled();
    await user.clear(screen.getByPlaceholderText("Enter license name or ID"));
    await user.type(screen.getByPlaceholderText("Enter license name or ID"), " lic-1 ");
    expect(confirm).toBeEnabled();
  });
});
