// Picking an option from a select list as the journeys do, in either engine.
//
// An option is clicked only once the list has set itself up. The list registers, in effects
// that run after it shows, the layer that keeps the dialog from treating a press on the list as
// a press outside it, and a one-time guard against the release of the press that opened it. On
// a busy machine those effects can lag behind the next click: the press on the option then
// closes the dialog, or the guard swallows the release and the list stays open over a page that
// is hidden from every lookup by role. Either way the form's next field is "not found". The
// list takes the focus in a later effect, after it is positioned: once it holds the focus, it is
// ready. A record select's list is steered from its search field, which takes the focus once
// the list is there.

/** Opens the select `trigger` and clicks `option` (a locator of one of its options). */
export async function chooseOption(page, trigger, option) {
  await trigger.click();
  await page.getByRole("listbox").waitFor();
  await page.waitForFunction(() => {
    const list = document.querySelector("[role=listbox]");
    const focus = document.activeElement;
    // The focus in the list, or in the search field that steers it.
    return !!list && (list.contains(focus) || (!!list.id && focus?.getAttribute("aria-controls") === list.id));
  });
  await option.click();
  await page.getByRole("listbox").waitFor({ state: "detached" });
}
