// What a text looks like on screen. A name from the service may hold characters that draw
// nothing (a zero-width space pasted with it, a byte-order mark, a joiner) or a space of another
// kind (no-break, narrow, figure): a user typing what is shown cannot reproduce either, so
// comparisons with typed text are made on this form.

/** Format characters and every other code point a font draws as nothing. */
const INVISIBLE = /[\p{Cf}\p{Default_Ignorable_Code_Point}]/gu;
/** Every space separator: no-break, narrow no-break, figure, en, em, ideographic... */
const SPACE = /\p{Zs}/gu;

/**
 * The text as a user sees it: invisible characters dropped, every kind of space an ordinary
 * one, one Unicode form (NFC), so "é" as one code point or as "e" and an accent is one letter.
 * Runs of spaces and the ends are kept: callers decide what those mean.
 */
export function visibleText(text: string): string {
  // Dropped before composing: a zero-width character between a letter and its accent would
  // otherwise keep the two apart.
  return text.replace(INVISIBLE, "").replace(SPACE, " ").normalize("NFC");
}

/**
 * The text as a list shows it: `visibleText` with runs of white space drawn as one and none at
 * the ends (a list entry's text is laid out as HTML collapses it). Two names with one such form
 * look alike.
 */
export function shownText(text: string): string {
  return visibleText(text).replace(/\s+/gu, " ").trim();
}
