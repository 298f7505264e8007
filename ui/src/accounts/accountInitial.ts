/** The first character of a player name in upper case (a whole code point, never half a pair). */
export function accountInitial(username: string): string {
  return Array.from(username)[0]?.toUpperCase() ?? '';
}
