#include "shell/gtk/main_thread.hpp"

#include <glib.h>

namespace hadrel::shell::gtk {
namespace {

struct PostedJob {
    std::shared_ptr<bool> alive;
    std::function<void()> run;
};

gboolean run_posted_job(gpointer data) {
    auto* job = static_cast<PostedJob*>(data);
    if (*job->alive) job->run();
    return G_SOURCE_REMOVE;
}

void delete_posted_job(gpointer data) { delete static_cast<PostedJob*>(data); }

}  // namespace

void MainThreadPoster::post(std::function<void()> job) const {
    // Default priority, not the idle one: idle sources starve while the page animates.
    g_idle_add_full(G_PRIORITY_DEFAULT, &run_posted_job, new PostedJob{alive_, std::move(job)}, &delete_posted_job);
}

}  // namespace hadrel::shell::gtk
