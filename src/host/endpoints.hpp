#pragma once
// Base addresses of the outside services. The defaults are the public hosts; `--endpoints FILE`
// (shell/endpoints_file.hpp) points them elsewhere, which is how tests and mirrors reach their own
// servers. The paths of each service are appended to its base address.

#include <string>

namespace hadrel::host {

struct ServiceEndpoints {
    std::string game_meta = "https://piston-meta.mojang.com";                 // gameMeta
    std::string game_assets = "https://resources.download.minecraft.net";     // gameAssets
    std::string jdk = "https://api.adoptium.net";                             // jdk
    std::string vc_redist = "https://aka.ms";                                 // vcRedist
    std::string fabric_meta = "https://meta.fabricmc.net";                    // fabricMeta
    std::string forge_maven = "https://maven.minecraftforge.net";             // forgeMaven
    std::string neoforge_maven = "https://maven.neoforged.net";               // neoforgeMaven
    std::string modrinth_api = "https://api.modrinth.com";                    // modrinthApi
};

}  // namespace hadrel::host
