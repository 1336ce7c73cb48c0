import { render, screen } from "@testing-library/react";
import { ActivityIcon } from "lucide-react";
import { describe, expect, it } from "vitest";
import { Badge } from "./badge";

describe("badge", () => {
  it("cuts a text badge with an ellipsis inside its space, the whole text on hover", () => {
    render(<Badge variant="secondary">Suspended</Badge>);
    const badge = screen.getByText("Suspended");
    expect(badge).toHaveClass("truncate", "max-w-full", "inline-block");
    expect(badge).toHaveAttribute("title", "Suspended");
  });

  it("keeps an icon whole and cuts the text beside it as one run", () => {
    const { container } = render(
      <Badge>
        <ActivityIcon data-testid="icon" />+{3} more
      </Badge>,
    );
    const badge = container.firstElementChild!;
    expect(badge).toHaveClass("inline-flex");
    expect(badge).toHaveAttribute("title", "+3 more");
    const text = screen.getByText("+3 more");
    expect(text.tagName).toBe("SPAN");
    expect(text).toHaveClass("truncate", "min-w-0");
    expect(badge.firstElementChild).toBe(screen.getByTestId("icon"));
  });

  it("keeps a title the caller gives", () => {
    render(<Badge title="Rsa Pss Sha256">RSA-PSS-SHA256</Badge>);
    expect(screen.getByText("RSA-PSS-SHA256")).toHaveAttribute("title", "Rsa Pss Sha256");
  });
});
