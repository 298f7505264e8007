export type ClassPart = string | false | null | undefined;

/** Joins the non-empty class texts with single blanks. */
export function cx(...parts: ClassPart[]): string {
  return parts.filter((part): part is string => typeof part === 'string' && part !== '').join(' ');
}
