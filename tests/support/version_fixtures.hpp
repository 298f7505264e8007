#pragma once
// Small hand-written documents of the version family, shaped like the vendor's and the loaders'.

#include <string_view>

namespace hadrel::testing {

inline constexpr std::string_view kTwoEntryManifest = R"({
  "latest": {"release": "1.21.1", "snapshot": "24w33a"},
  "versions": [
    {"id": "24w33a", "type": "snapshot", "url": "https://piston-meta.mojang.com/v1/packages/0a/24w33a.json",
     "time": "2024-08-15T12:07:45+00:00", "releaseTime": "2024-08-15T11:54:44+00:00",
     "sha1": "0a5f8c3c9e0e4b3f2a5a7e1c6d9b8e7f6a5b4c3d", "complianceLevel": 1},
    {"id": "1.21.1", "type": "release", "url": "https://piston-meta.mojang.com/v1/packages/1b/1.21.1.json",
     "time": "2024-08-08T12:24:45+00:00", "releaseTime": "2024-08-08T12:24:45+00:00",
     "sha1": "1b2c3d4e5f60718293a4b5c6d7e8f90a1b2c3d4e", "complianceLevel": 1}
  ]
})";

// A newer version: `arguments` with plain and conditional entries, keys the record does not model.
inline constexpr std::string_view kVersionWithArguments = R"({
  "arguments": {
    "game": [
      "--username", "${auth_player_name}",
      {"rules": [{"action": "allow", "features": {"is_demo_user": true}}], "value": "--demo"},
      {"rules": [{"action": "allow", "features": {"has_custom_resolution": true}}],
       "value": ["--width", "${resolution_width}", "--height", "${resolution_height}"]}
    ],
    "jvm": [
      {"rules": [{"action": "allow", "os": {"name": "osx"}}], "value": ["-XstartOnFirstThread"]},
      {"rules": [{"action": "allow", "os": {"arch": "x86"}}], "value": "-Xss1M"},
      "-Djava.library.path=${natives_directory}",
      "-cp", "${classpath}"
    ]
  },
  "assetIndex": {"id": "17", "sha1": "fab15439bdef669e389e25e815eee8f1b2aa915e", "size": 447033,
                 "totalSize": 799252591, "url": "https://piston-meta.mojang.com/v1/packages/fab1/17.json"},
  "assets": "17",
  "complianceLevel": 1,
  "downloads": {
    "client": {"sha1": "30c73b1c5da787909b2f73340419fdf13b9def88", "size": 26836906,
               "url": "https://piston-data.mojang.com/v1/objects/30c7/client.jar"},
    "server": {"sha1": "59353fb40c36d304f2035d51e7d6e6baa98dc05c", "size": 51627615,
               "url": "https://piston-data.mojang.com/v1/objects/5935/server.jar"}
  },
  "id": "1.21.1",
  "javaVersion": {"component": "java-runtime-delta", "majorVersion": 21},
  "libraries": [
    {"downloads": {"artifact": {"path": "com/mojang/blocklist/1.0.10/blocklist-1.0.10.jar",
                                "sha1": "5c685c5ffa94c4cd39496c7184c1d122e515ecef", "size": 964,
                                "url": "https://libraries.minecraft.net/com/mojang/blocklist/1.0.10/blocklist-1.0.10.jar"}},
     "name": "com.mojang:blocklist:1.0.10"},
    {"downloads": {"artifact": {"path": "org/lwjgl/lwjgl/3.3.3/lwjgl-3.3.3-natives-windows.jar",
                                "sha1": "a5ed18a2b82fc91b81f40d717cb1f64c9dcb0540", "size": 165442,
                                "url": "https://libraries.minecraft.net/org/lwjgl/lwjgl/3.3.3/lwjgl-3.3.3-natives-windows.jar"}},
     "name": "org.lwjgl:lwjgl:3.3.3:natives-windows",
     "rules": [{"action": "allow", "os": {"name": "windows"}}]}
  ],
  "logging": {"client": {"argument": "-Dlog4j.configurationFile=${path}", "type": "log4j2-xml"}},
  "mainClass": "net.minecraft.client.main.Main",
  "minimumLauncherVersion": 21,
  "releaseTime": "2024-08-08T12:24:45+00:00",
  "time": "2024-08-08T12:24:45+00:00",
  "type": "release"
})";

// An older version: the game arguments as one text, old-style natives, no `javaVersion`.
inline constexpr std::string_view kVersionWithMinecraftArguments = R"({
  "id": "1.12.2",
  "mainClass": "net.minecraft.client.main.Main",
  "minecraftArguments": "--username ${auth_player_name} --version ${version_name} --gameDir ${game_directory}",
  "libraries": [
    {"name": "org.lwjgl.lwjgl:lwjgl-platform:2.9.4-nightly-20150209",
     "downloads": {
       "classifiers": {
         "natives-linux": {"path": "org/lwjgl/lwjgl/lwjgl-platform/2.9.4-nightly-20150209/lwjgl-platform-2.9.4-nightly-20150209-natives-linux.jar",
                           "sha1": "931074f46c795d2f7b30ed6395df5715cfd7675b", "size": 578680,
                           "url": "https://libraries.minecraft.net/lwjgl-platform-natives-linux.jar"},
         "natives-windows": {"path": "org/lwjgl/lwjgl/lwjgl-platform/2.9.4-nightly-20150209/lwjgl-platform-2.9.4-nightly-20150209-natives-windows.jar",
                             "sha1": "b84d5102b9dbfabfeb5e43c7e2828d98a7fc80e0", "size": 613748,
                             "url": "https://libraries.minecraft.net/lwjgl-platform-natives-windows.jar"}
       }
     },
     "natives": {"linux": "natives-linux", "osx": "natives-osx", "windows": "natives-windows"},
     "extract": {"exclude": ["META-INF/"]},
     "rules": [{"action": "allow"}, {"action": "disallow", "os": {"name": "osx"}}]}
  ],
  "downloads": {"client": {"sha1": "0f275bc1547d01fa5f56ba34bdc87d981ee12daf", "size": 10180113,
                           "url": "https://launcher.mojang.com/v1/objects/0f27/client.jar"}},
  "assetIndex": {"id": "1.12", "sha1": "1584b57c1d0b4e6a2dbb9c54c0b2cf6e5a7e10f4", "size": 169014,
                 "totalSize": 129336389, "url": "https://launchermeta.mojang.com/v1/packages/1584/1.12.json"}
})";

// Neither argument form, no libraries.
inline constexpr std::string_view kVersionWithNeither = R"({
  "id": "rd-132211",
  "mainClass": "com.mojang.rubydung.RubyDung",
  "libraries": [],
  "downloads": {"client": {"sha1": "393e8d4b4d708587e2accd7c5221db65365e1075", "size": 25191,
                           "url": "https://launcher.mojang.com/v1/objects/393e/client.jar"}},
  "assetIndex": {"id": "pre-1.6", "sha1": "3d8e55480977e32acd9844e545177e69a52f594b", "size": 74091,
                 "url": "https://launchermeta.mojang.com/v1/packages/3d8e/pre-1.6.json"}
})";

// A Fabric profile: libraries with a repository `url` only, JVM arguments, further keys.
inline constexpr std::string_view kFabricProfile = R"({
  "id": "fabric-loader-0.16.0-1.21.1",
  "inheritsFrom": "1.21.1",
  "releaseTime": "2024-08-08T12:24:45+0000",
  "time": "2024-08-08T12:24:45+0000",
  "type": "release",
  "mainClass": "net.fabricmc.loader.impl.launch.knot.KnotClient",
  "arguments": {"game": [], "jvm": ["-DFabricMcEmu= net.minecraft.client.main.Main "]},
  "libraries": [
    {"name": "org.ow2.asm:asm:9.7", "url": "https://maven.fabricmc.net/",
     "md5": "e2cdd32d198ad31427d298eee9d39d8d", "sha1": "073d7b3086e14beb604ced229c302feff6449723",
     "sha256": "adf46d5e34940bdf148ecdd26a9ee8eea94496a72034ff7141066b3eea5c4e9d", "size": 125428},
    {"name": "net.fabricmc:fabric-loader:0.16.0", "url": "https://maven.fabricmc.net/"}
  ]
})";

// A Forge profile: game arguments only, libraries with artifacts (one with an empty `url`).
inline constexpr std::string_view kForgeProfile = R"({
  "_comment": ["Please do not automate the download and installation of Forge."],
  "id": "1.21.1-forge-52.0.16",
  "time": "2024-09-14T03:43:06+00:00",
  "releaseTime": "2024-09-14T03:43:06+00:00",
  "inheritsFrom": "1.21.1",
  "type": "release",
  "logging": {},
  "mainClass": "net.minecraftforge.bootstrap.ForgeBootstrap",
  "libraries": [
    {"name": "net.minecraftforge:forge:1.21.1-52.0.16:client",
     "downloads": {"artifact": {"path": "net/minecraftforge/forge/1.21.1-52.0.16/forge-1.21.1-52.0.16-client.jar",
                                "url": "", "sha1": "8a0e0f1b2c3d4e5f60718293a4b5c6d7e8f90a1b", "size": 4186011}}},
    {"name": "net.minecraftforge:bootstrap:2.1.3",
     "downloads": {"artifact": {"path": "net/minecraftforge/bootstrap/2.1.3/bootstrap-2.1.3.jar",
                                "url": "https://maven.minecraftforge.net/net/minecraftforge/bootstrap/2.1.3/bootstrap-2.1.3.jar",
                                "sha1": "2b1c3d4e5f60718293a4b5c6d7e8f90a1b2c3d4e", "size": 21020}}}
  ],
  "arguments": {"game": ["--launchTarget", "forge_client"], "jvm": []}
})";

inline constexpr std::string_view kSmallAssetIndex = R"({
  "objects": {
    "icons/icon_16x16.png": {"hash": "bdf48ef6b5d0d23bbb02e17d04865216179f510a", "size": 3665},
    "minecraft/sounds/ambient/cave/cave1.ogg": {"hash": "1a43ac5da4ba5ef5bf6c8a2ab1cb6d9e1e5b1a8b", "size": 51765},
    "minecraft/lang/ru_ru.json": {"hash": "6c5a7b8e2f9d0c1b3a4e5f60718293a4b5c6d7e8", "size": 654321}
  }
})";

}  // namespace hadrel::testing
