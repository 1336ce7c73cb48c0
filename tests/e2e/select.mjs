// Picking an option from a select list as the journeys do, in either engine.
//
// The list's option is clicked only once the list has taken the focus. The select arms a
// one-time pointer-up guard in an effect that runs after the list shows; on a busy machine that
// effect can run only when the next press arrives, the press on the option itself, and the
// guard then swallows that click (the pointer has not moved since it was armed), leaving the
// list open over a page that is hidden from every lookup. The list takes the focus in a later
// effect of the same list, so once it holds the focus the guard is armed, and a click that moves
// the pointer onto the option counts.

/** Opens the select `trigger` and clicks `option` (a locator of one of its options). */
export async function chooseOption(page, trigger, option) {
  await trigger.click();
  await page.getByRole("listbox").waitFor();
  await page.waitForFunction(() => {
    const list = document.querySelector("[role=listbox]");
    return !!list && list.contains(document.activeElement);
  });
  await option.click();
  await page.getByRole("listbox").waitFor({ state: "detached" });
}
