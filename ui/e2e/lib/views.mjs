/** Sidebar labels of the five views, in order, with a text each view is known by. */
export const VIEW_CHECKS = [
  { id: 'home', label: 'Играть', heading: 'Главная / Играть' },
  { id: 'instances', label: 'Сборки и профили', heading: 'Каждый профиль хранит моды, конфиги и сохранения отдельно' },
  { id: 'mods', label: 'Моды', heading: 'Библиотека модов' },
  { id: 'settings', label: 'Настройки', heading: 'Параметры запуска и выделение ресурсов' },
  { id: 'console', label: 'Консоль логов', heading: 'Поток событий лаунчера и игры в реальном времени' },
];

/** The view's button; the console's name may end in its error count ("Консоль логов 2"). */
export function sidebarButton(page, label) {
  const name = new RegExp(`^${label}( \\d+)?$`);
  return page.getByRole('navigation', { name: 'Навигация' }).getByRole('button', { name });
}

export async function showView(page, view) {
  await sidebarButton(page, view.label).click();
  await page.locator(`main[data-view="${view.id}"]`).waitFor();
  await page.getByText(view.heading, { exact: true }).first().waitFor();
}
