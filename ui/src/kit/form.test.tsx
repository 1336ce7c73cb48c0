import { render, screen } from "@testing-library/react";
import type { ComponentProps } from "react";
import userEvent from "@testing-library/user-event";
import { useForm } from "react-hook-form";
import { afterEach, describe, expect, it, vi } from "vitest";
import { Form, FormControl, FormDescription, FormField, FormItem, FormLabel, FormMessage } from "./form";
import { Input } from "./input";

function NameForm({ message, description }: { message: string; description?: string }) {
  const form = useForm({ defaultValues: { name: "" } });
  return (
    <Form {...form}>
      <form
        onSubmit={form.handleSubmit(() => {})}
        onReset={() => form.setError("name", { message })}
        aria-label="name form"
      >
        <FormField
          control={form.control}
          name="name"
          render={({ field }) => (
            <FormItem>
              <FormLabel>Name</FormLabel>
              <FormControl>
                <Input {...field} />
              </FormControl>
              {description && <FormDescription>{description}</FormDescription>}
              <FormMessage />
            </FormItem>
          )}
        />
        <button type="reset">fail</button>
      </form>
    </Form>
  );
}

describe("form binding", () => {
  it("wires the label, control and description ids of a valid field", async () => {
    const { container } = render(<NameForm message="Name is required" description="Shown in lists" />);
    const input = screen.getByLabelText("Name");
    const itemId = input.id;
    expect(itemId).toMatch(/-form-item$/);
    expect(input).toHaveAttribute("aria-invalid", "false");
    expect(input).toHaveAttribute("aria-describedby", `${itemId}-description`);
    expect(screen.getByText("Shown in lists")).toHaveAttribute("id", `${itemId}-description`);
    expect(container.querySelector("[data-slot=form-label]")).toHaveAttribute("data-error", "false");
    expect(container.querySelector("[data-slot=form-message]")).toBeNull();

    await userEvent.click(screen.getByText("Name"));
    expect(input).toHaveFocus();
  });

  it("marks a field with an error and shows its message", async () => {
    const { container } = render(<NameForm message="Name is required" />);
    await userEvent.click(screen.getByRole("button", { name: "fail" }));
    const input = screen.getByLabelText("Name");
    expect(input).toHaveAttribute("aria-invalid", "true");
    expect(input).toHaveAttribute("aria-describedby", `${input.id}-description ${input.id}-message`);
    expect(screen.getByText("Name is required")).toHaveAttribute("id", `${input.id}-message`);
    expect(container.querySelector("[data-slot=form-label]")).toHaveAttribute("data-error", "true");
  });

  it("marks an error without a message but shows no empty line", async () => {
    const { container } = render(<NameForm message="" />);
    await userEvent.click(screen.getByRole("button", { name: "fail" }));
    expect(screen.getByLabelText("Name")).toHaveAttribute("aria-invalid", "true");
    expect(container.querySelector("[data-slot=form-message]")).toBeNull();
  });

  it("gives two forms on one screen different ids", () => {
    render(
      <>
        <NameForm message="a" />
        <NameForm message="b" />
      </>,
    );
    const [first, second] = screen.getAllByLabelText("Name");
    expect(first.id).not.toBe(second.id);
  });

  it("after a refused submit a keystroke redraws its own field only, and its message follows the typing", async () => {
    let otherDraws = 0;
    function Counted(props: ComponentProps<"input">) {
      otherDraws += 1;
      return <Input {...props} />;
    }
    const rules = { validate: (value: string) => (value.length >= 2 ? true : "Too short") };
    function TwoFields() {
      const form = useForm({ defaultValues: { name: "", other: "" } });
      return (
        <Form {...form}>
          <form onSubmit={form.handleSubmit(() => {})}>
            {(["name", "other"] as const).map((name) => (
              <FormField
                key={name}
                control={form.control}
                name={name}
                rules={rules}
                render={({ field }) => (
                  <FormItem>
                    <FormLabel>{name}</FormLabel>
                    <FormControl>{name === "other" ? <Counted {...field} /> : <Input {...field} />}</FormControl>
                    <FormMessage />
                  </FormItem>
                )}
              />
            ))}
            <button type="submit">save</button>
          </form>
        </Form>
      );
    }
    render(<TwoFields />);
    await userEvent.click(screen.getByRole("button", { name: "save" }));
    expect(await screen.findAllByText("Too short")).toHaveLength(2);
    const before = otherDraws;
    await userEvent.type(screen.getByLabelText("name"), "abcdef");
    expect(screen.getAllByText("Too short")).toHaveLength(1);
    expect(otherDraws).toBe(before);
  });

  describe("a refused submit", () => {
    afterEach(() => {
      delete (Element.prototype as { scrollIntoView?: unknown }).scrollIntoView;
    });

    it("brings the focused field into view with its message, not only its control", async () => {
      // jsdom has no layout: record which element is asked to come into view.
      const shown: Element[] = [];
      Element.prototype.scrollIntoView = vi.fn(function (this: Element) {
        shown.push(this);
      });
      function RequiredForm() {
        const form = useForm({ defaultValues: { name: "" } });
        return (
          <Form {...form}>
            <form onSubmit={form.handleSubmit(() => {})}>
              <FormField
                control={form.control}
                name="name"
                rules={{ required: "Name is required" }}
                render={({ field }) => (
                  <FormItem>
                    <FormLabel>Name</FormLabel>
                    <FormControl>
                      <Input {...field} />
                    </FormControl>
                    <FormMessage />
                  </FormItem>
                )}
              />
              <button type="submit">save</button>
            </form>
          </Form>
        );
      }
      const user = userEvent.setup();
      render(<RequiredForm />);
      await user.click(screen.getByRole("button", { name: "save" }));
      const message = await screen.findByText("Name is required");
      expect(screen.getByLabelText("Name")).toHaveFocus();
      expect(shown).toContain(message.closest('[data-slot="form-item"]'));
    });
  });
});
