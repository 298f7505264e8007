#include "versions/loader_overlay.hpp"

#include <string>
#include <string_view>
#include <unordered_set>

namespace hadrel {
namespace {

// What names one library whatever its version: "group:artifact", then the classifier and the
// extension when the name has them ("g:a:v:natives-linux@zip" → "g:a:natives-linux@zip"). "@jar"
// is the extension a name without one has, so it is left out ("g:a:v@jar" → "g:a"). A name of
// fewer than three parts stands for itself.
std::string library_key(std::string_view name) {
    const std::size_t first = name.find(':');
    const std::size_t second = first == std::string_view::npos ? first : name.find(':', first + 1);
    if (second == std::string_view::npos) return std::string(name);
    std::string key(name.substr(0, second));
    std::string_view rest = name.substr(second + 1);  // version, then classifier and extension
    const std::size_t at = rest.find('@');
    std::string_view extension = at == std::string_view::npos ? "" : rest.substr(at);
    if (extension == "@jar") extension = "";
    rest = rest.substr(0, at);
    if (const std::size_t colon = rest.find(':'); colon != std::string_view::npos)
        key.append(rest.substr(colon));
    key.append(extension);
    return key;
}

}  // namespace

void apply_loader_overlay(VersionDetails& details, const LoaderProfile& profile) {
    details.mainClass = profile.mainClass;

    std::unordered_set<std::string> loader_names;
    std::unordered_set<std::string> loader_keys;
    for (const Library& library : profile.libraries) {
        loader_names.insert(library.name);
        loader_keys.insert(library_key(library.name));
    }
    std::erase_if(details.libraries, [&](const Library& library) {
        return !loader_names.contains(library.name) && loader_keys.contains(library_key(library.name));
    });

    std::unordered_set<std::string> known;
    for (const Library& library : details.libraries) known.insert(library.name);
    for (const Library& library : profile.libraries)
        if (!known.contains(library.name)) details.libraries.push_back(library);

    if (profile.arguments) {
        if (details.arguments) {
            details.arguments->game.insert(details.arguments->game.end(), profile.arguments->game.begin(),
                                           profile.arguments->game.end());
            details.arguments->jvm.insert(details.arguments->jvm.end(), profile.arguments->jvm.begin(),
                                          profile.arguments->jvm.end());
        } else {
            details.arguments = profile.arguments;
        }
    }
    if (!details.minecraftArguments) details.minecraftArguments = profile.minecraftArguments;
}

}  // namespace hadrel
