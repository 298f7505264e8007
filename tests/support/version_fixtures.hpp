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

// An excerpt of the 1.21.4 record, in the vendor's order of keys: the whole game argument list
// with its feature rules, a few libraries (one for another system, natives of two systems, ASM),
// `javaVersion` as the vendor names it.
inline constexpr std::string_view kRecord1214 = R"({
  "arguments": {
    "game": [
      "--username", "${auth_player_name}", "--version", "${version_name}", "--gameDir", "${game_directory}",
      "--assetsDir", "${assets_root}", "--assetIndex", "${assets_index_name}", "--uuid", "${auth_uuid}",
      "--accessToken", "${auth_access_token}", "--clientId", "${clientid}", "--xuid", "${auth_xuid}",
      "--userType", "${user_type}", "--versionType", "${version_type}",
      {"rules": [{"action": "allow", "features": {"is_demo_user": true}}], "value": "--demo"},
      {"rules": [{"action": "allow", "features": {"has_custom_resolution": true}}],
       "value": ["--width", "${resolution_width}", "--height", "${resolution_height}"]},
      {"rules": [{"action": "allow", "features": {"has_quick_plays_support": true}}],
       "value": ["--quickPlayPath", "${quickPlayPath}"]},
      {"rules": [{"action": "allow", "features": {"is_quick_play_singleplayer": true}}],
       "value": ["--quickPlaySingleplayer", "${quickPlaySingleplayer}"]},
      {"rules": [{"action": "allow", "features": {"is_quick_play_multiplayer": true}}],
       "value": ["--quickPlayMultiplayer", "${quickPlayMultiplayer}"]},
      {"rules": [{"action": "allow", "features": {"is_quick_play_realms": true}}],
       "value": ["--quickPlayRealms", "${quickPlayRealms}"]}
    ],
    "jvm": [
      {"rules": [{"action": "allow", "os": {"name": "osx"}}], "value": ["-XstartOnFirstThread"]},
      {"rules": [{"action": "allow", "os": {"name": "windows"}}],
       "value": "-XX:HeapDumpPath=MojangTricksIntelDriversForPerformance_javaw.exe_minecraft.exe.heapdump"},
      {"rules": [{"action": "allow", "os": {"arch": "x86"}}], "value": "-Xss1M"},
      "-Djava.library.path=${natives_directory}", "-Djna.tmpdir=${natives_directory}",
      "-Dorg.lwjgl.system.SharedLibraryExtractPath=${natives_directory}",
      "-Dio.netty.native.workdir=${natives_directory}", "-Dminecraft.launcher.brand=${launcher_name}",
      "-Dminecraft.launcher.version=${launcher_version}", "-cp", "${classpath}"
    ]
  },
  "assetIndex": {"id": "19", "sha1": "2b9eb8e0c0f3e6f4b8a1e6c2d0a4f5e9b3c7d1a2", "size": 450982, "totalSize": 812317640,
                 "url": "https://piston-meta.mojang.com/v1/packages/2b9eb8e0c0f3e6f4b8a1e6c2d0a4f5e9b3c7d1a2/19.json"},
  "assets": "19",
  "complianceLevel": 1,
  "downloads": {
    "client": {"sha1": "a7e5a6024bfd3cd614625aa05629adf760020304", "size": 28358000,
               "url": "https://piston-data.mojang.com/v1/objects/a7e5a6024bfd3cd614625aa05629adf760020304/client.jar"},
    "client_mappings": {"sha1": "4c1a5d3f2b8e9a0c7d6e5f4a3b2c1d0e9f8a7b6c", "size": 10180113,
                        "url": "https://piston-data.mojang.com/v1/objects/4c1a5d3f2b8e9a0c7d6e5f4a3b2c1d0e9f8a7b6c/client.txt"}
  },
  "id": "1.21.4",
  "javaVersion": {"component": "java-runtime-delta", "majorVersion": 21},
  "libraries": [
    {"downloads": {"artifact": {"path": "ca/weblite/java-objc-bridge/1.1/java-objc-bridge-1.1.jar",
                                "sha1": "1227f9e0666314f9de41477e3ec277e542ed7f7b", "size": 1330045,
                                "url": "https://libraries.minecraft.net/ca/weblite/java-objc-bridge/1.1/java-objc-bridge-1.1.jar"}},
     "name": "ca.weblite:java-objc-bridge:1.1",
     "rules": [{"action": "allow", "os": {"name": "osx"}}]},
    {"downloads": {"artifact": {"path": "com/google/code/gson/gson/2.11.0/gson-2.11.0.jar",
                                "sha1": "527175ca6d81050b53bdd4c457a6d6e017626b0e", "size": 298260,
                                "url": "https://libraries.minecraft.net/com/google/code/gson/gson/2.11.0/gson-2.11.0.jar"}},
     "name": "com.google.code.gson:gson:2.11.0"},
    {"downloads": {"artifact": {"path": "org/lwjgl/lwjgl/3.3.3/lwjgl-3.3.3.jar",
                                "sha1": "29589b5f87ed335a6c7e7ee6a5775f81f97ecb84", "size": 785029,
                                "url": "https://libraries.minecraft.net/org/lwjgl/lwjgl/3.3.3/lwjgl-3.3.3.jar"}},
     "name": "org.lwjgl:lwjgl:3.3.3"},
    {"downloads": {"artifact": {"path": "org/lwjgl/lwjgl/3.3.3/lwjgl-3.3.3-natives-linux.jar",
                                "sha1": "1713758e3660ba66e1e954396fd18126038b33c0", "size": 114627,
                                "url": "https://libraries.minecraft.net/org/lwjgl/lwjgl/3.3.3/lwjgl-3.3.3-natives-linux.jar"}},
     "name": "org.lwjgl:lwjgl:3.3.3:natives-linux",
     "rules": [{"action": "allow", "os": {"name": "linux"}}]},
    {"downloads": {"artifact": {"path": "org/lwjgl/lwjgl/3.3.3/lwjgl-3.3.3-natives-windows.jar",
                                "sha1": "a5ed18a2b82fc91b81f40d717cb1f64c9dcb0540", "size": 165442,
                                "url": "https://libraries.minecraft.net/org/lwjgl/lwjgl/3.3.3/lwjgl-3.3.3-natives-windows.jar"}},
     "name": "org.lwjgl:lwjgl:3.3.3:natives-windows",
     "rules": [{"action": "allow", "os": {"name": "windows"}}]},
    {"downloads": {"artifact": {"path": "org/ow2/asm/asm/9.6/asm-9.6.jar",
                                "sha1": "aa205cf0a06dee8acfd91b2ed3ae2d8a3f2a8d20", "size": 123598,
                                "url": "https://libraries.minecraft.net/org/ow2/asm/asm/9.6/asm-9.6.jar"}},
     "name": "org.ow2.asm:asm:9.6"},
    {"downloads": {"artifact": {"path": "org/slf4j/slf4j-api/2.0.16/slf4j-api-2.0.16.jar",
                                "sha1": "0172931663a09a1fa515567af5fbef00897d3c04", "size": 69350,
                                "url": "https://libraries.minecraft.net/org/slf4j/slf4j-api/2.0.16/slf4j-api-2.0.16.jar"}},
     "name": "org.slf4j:slf4j-api:2.0.16"}
  ],
  "logging": {"client": {"argument": "-Dlog4j.configurationFile=${path}",
                         "file": {"id": "client-1.12.xml", "sha1": "bd65e7d2e3c237be76cfbef4c2405033d7f91521",
                                  "size": 888, "url": "https://piston-data.mojang.com/v1/objects/bd65/client-1.12.xml"},
                         "type": "log4j2-xml"}},
  "mainClass": "net.minecraft.client.main.Main",
  "minimumLauncherVersion": 21,
  "releaseTime": "2024-12-03T10:12:57+00:00",
  "time": "2024-12-03T10:12:57+00:00",
  "type": "release"
})";

// An excerpt of the 26.2 record, in the vendor's order of keys: its whole JVM argument list (the
// library path and the native work folders in subfolders of the natives folder) and LWJGL with
// its natives jars, each an ordinary library with a natives classifier and an `os` rule.
inline constexpr std::string_view kRecord262 = R"({
  "arguments": {
    "game": [
      "--username", "${auth_player_name}", "--version", "${version_name}", "--gameDir", "${game_directory}",
      "--assetsDir", "${assets_root}", "--assetIndex", "${assets_index_name}", "--uuid", "${auth_uuid}",
      "--accessToken", "${auth_access_token}", "--clientId", "${clientid}", "--xuid", "${auth_xuid}",
      "--userType", "${user_type}", "--versionType", "${version_type}",
      {"rules": [{"action": "allow", "features": {"is_demo_user": true}}], "value": "--demo"},
      {"rules": [{"action": "allow", "features": {"has_custom_resolution": true}}],
       "value": ["--width", "${resolution_width}", "--height", "${resolution_height}"]},
      {"rules": [{"action": "allow", "features": {"has_quick_plays_support": true}}],
       "value": ["--quickPlayPath", "${quickPlayPath}"]},
      {"rules": [{"action": "allow", "features": {"is_quick_play_singleplayer": true}}],
       "value": ["--quickPlaySingleplayer", "${quickPlaySingleplayer}"]},
      {"rules": [{"action": "allow", "features": {"is_quick_play_multiplayer": true}}],
       "value": ["--quickPlayMultiplayer", "${quickPlayMultiplayer}"]},
      {"rules": [{"action": "allow", "features": {"is_quick_play_realms": true}}],
       "value": ["--quickPlayRealms", "${quickPlayRealms}"]}
    ],
    "jvm": [
      {"rules": [{"action": "allow", "os": {"name": "osx"}}], "value": ["-XstartOnFirstThread"]},
      {"rules": [{"action": "allow", "os": {"name": "windows"}}],
       "value": "-XX:HeapDumpPath=MojangTricksIntelDriversForPerformance_javaw.exe_minecraft.exe.heapdump"},
      {"rules": [{"action": "allow", "os": {"arch": "x86"}}], "value": "-Xss1M"},
      "-XX:StackShadowPages=32", "--enable-native-access=ALL-UNNAMED", "--add-exports",
      "java.base/jdk.internal.misc=ALL-UNNAMED", "-Djava.library.path=${natives_directory}/java",
      "-Djna.tmpdir=${natives_directory}/jna", "-Dorg.lwjgl.system.SharedLibraryExtractPath=${natives_directory}/lwjgl",
      "-Dio.netty.native.workdir=${natives_directory}/netty", "-Dminecraft.launcher.brand=${launcher_name}",
      "-Dminecraft.launcher.version=${launcher_version}", "-cp", "${classpath}"
    ]
  },
  "assetIndex": {"id": "30", "sha1": "8d1c0e6b4a9f2e7d3c5b1a0f9e8d7c6b5a4f3e2d", "size": 498312, "totalSize": 881245310,
                 "url": "https://piston-meta.mojang.com/v1/packages/8d1c0e6b4a9f2e7d3c5b1a0f9e8d7c6b5a4f3e2d/30.json"},
  "assets": "30",
  "complianceLevel": 1,
  "downloads": {
    "client": {"sha1": "b3f2a1c0d9e8f7a6b5c4d3e2f1a0b9c8d7e6f5a4", "size": 31842210,
               "url": "https://piston-data.mojang.com/v1/objects/b3f2a1c0d9e8f7a6b5c4d3e2f1a0b9c8d7e6f5a4/client.jar"}
  },
  "id": "26.2",
  "javaVersion": {"component": "java-runtime-epsilon", "majorVersion": 25},
  "libraries": [
    {"downloads": {"artifact": {"path": "org/lwjgl/lwjgl/3.4.1/lwjgl-3.4.1.jar",
                                "sha1": "4b1f2e0d8c7a6b5e4d3c2b1a0f9e8d7c6b5a4f3e", "size": 812344,
                                "url": "https://libraries.minecraft.net/org/lwjgl/lwjgl/3.4.1/lwjgl-3.4.1.jar"}},
     "name": "org.lwjgl:lwjgl:3.4.1"},
    {"downloads": {"artifact": {"path": "org/lwjgl/lwjgl/3.4.1/lwjgl-3.4.1-natives-linux.jar",
                                "sha1": "0e9d8c7b6a5f4e3d2c1b0a9f8e7d6c5b4a3f2e1d", "size": 119806,
                                "url": "https://libraries.minecraft.net/org/lwjgl/lwjgl/3.4.1/lwjgl-3.4.1-natives-linux.jar"}},
     "name": "org.lwjgl:lwjgl:3.4.1:natives-linux",
     "rules": [{"action": "allow", "os": {"name": "linux"}}]},
    {"downloads": {"artifact": {"path": "org/lwjgl/lwjgl/3.4.1/lwjgl-3.4.1-natives-macos.jar",
                                "sha1": "7a6b5c4d3e2f1a0b9c8d7e6f5a4b3c2d1e0f9a8b", "size": 171210,
                                "url": "https://libraries.minecraft.net/org/lwjgl/lwjgl/3.4.1/lwjgl-3.4.1-natives-macos.jar"}},
     "name": "org.lwjgl:lwjgl:3.4.1:natives-macos",
     "rules": [{"action": "allow", "os": {"name": "osx"}}]},
    {"downloads": {"artifact": {"path": "org/lwjgl/lwjgl/3.4.1/lwjgl-3.4.1-natives-macos-arm64.jar",
                                "sha1": "2c1d0e9f8a7b6c5d4e3f2a1b0c9d8e7f6a5b4c3d", "size": 157433,
                                "url": "https://libraries.minecraft.net/org/lwjgl/lwjgl/3.4.1/lwjgl-3.4.1-natives-macos-arm64.jar"}},
     "name": "org.lwjgl:lwjgl:3.4.1:natives-macos-arm64",
     "rules": [{"action": "allow", "os": {"name": "osx"}}]},
    {"downloads": {"artifact": {"path": "org/lwjgl/lwjgl/3.4.1/lwjgl-3.4.1-natives-windows.jar",
                                "sha1": "9f8e7d6c5b4a3f2e1d0c9b8a7f6e5d4c3b2a1f0e", "size": 180225,
                                "url": "https://libraries.minecraft.net/org/lwjgl/lwjgl/3.4.1/lwjgl-3.4.1-natives-windows.jar"}},
     "name": "org.lwjgl:lwjgl:3.4.1:natives-windows",
     "rules": [{"action": "allow", "os": {"name": "windows"}}]},
    {"downloads": {"artifact": {"path": "org/lwjgl/lwjgl/3.4.1/lwjgl-3.4.1-natives-windows-arm64.jar",
                                "sha1": "5e4d3c2b1a0f9e8d7c6b5a4f3e2d1c0b9a8f7e6d", "size": 154937,
                                "url": "https://libraries.minecraft.net/org/lwjgl/lwjgl/3.4.1/lwjgl-3.4.1-natives-windows-arm64.jar"}},
     "name": "org.lwjgl:lwjgl:3.4.1:natives-windows-arm64",
     "rules": [{"action": "allow", "os": {"name": "windows"}}]},
    {"downloads": {"artifact": {"path": "org/lwjgl/lwjgl/3.4.1/lwjgl-3.4.1-natives-windows-x86.jar",
                                "sha1": "d3c2b1a0f9e8d7c6b5a4f3e2d1c0b9a8f7e6d5c4", "size": 162018,
                                "url": "https://libraries.minecraft.net/org/lwjgl/lwjgl/3.4.1/lwjgl-3.4.1-natives-windows-x86.jar"}},
     "name": "org.lwjgl:lwjgl:3.4.1:natives-windows-x86",
     "rules": [{"action": "allow", "os": {"name": "windows"}}]}
  ],
  "logging": {"client": {"argument": "-Dlog4j.configurationFile=${path}",
                         "file": {"id": "client-1.21.2.xml", "sha1": "ea8ae9b0d8a1e6f5c4b3a2918f7e6d5c4b3a2910",
                                  "size": 1070, "url": "https://piston-data.mojang.com/v1/objects/ea8a/client-1.21.2.xml"},
                         "type": "log4j2-xml"}},
  "mainClass": "net.minecraft.client.main.Main",
  "minimumLauncherVersion": 21,
  "releaseTime": "2026-06-16T09:30:12+00:00",
  "time": "2026-06-16T09:30:12+00:00",
  "type": "release"
})";

// An excerpt of the 1.20.4 record, in the vendor's order of keys: its JVM arguments (the natives
// folder itself as the library path) and the libraries a NeoForge profile for it names again.
inline constexpr std::string_view kRecord1204 = R"({
  "arguments": {
    "game": [
      "--username", "${auth_player_name}", "--version", "${version_name}", "--gameDir", "${game_directory}",
      "--assetsDir", "${assets_root}", "--assetIndex", "${assets_index_name}", "--uuid", "${auth_uuid}",
      "--accessToken", "${auth_access_token}", "--clientId", "${clientid}", "--xuid", "${auth_xuid}",
      "--userType", "${user_type}", "--versionType", "${version_type}",
      {"rules": [{"action": "allow", "features": {"is_demo_user": true}}], "value": "--demo"},
      {"rules": [{"action": "allow", "features": {"has_custom_resolution": true}}],
       "value": ["--width", "${resolution_width}", "--height", "${resolution_height}"]},
      {"rules": [{"action": "allow", "features": {"has_quick_plays_support": true}}],
       "value": ["--quickPlayPath", "${quickPlayPath}"]},
      {"rules": [{"action": "allow", "features": {"is_quick_play_singleplayer": true}}],
       "value": ["--quickPlaySingleplayer", "${quickPlaySingleplayer}"]},
      {"rules": [{"action": "allow", "features": {"is_quick_play_multiplayer": true}}],
       "value": ["--quickPlayMultiplayer", "${quickPlayMultiplayer}"]},
      {"rules": [{"action": "allow", "features": {"is_quick_play_realms": true}}],
       "value": ["--quickPlayRealms", "${quickPlayRealms}"]}
    ],
    "jvm": [
      {"rules": [{"action": "allow", "os": {"name": "osx"}}], "value": ["-XstartOnFirstThread"]},
      {"rules": [{"action": "allow", "os": {"name": "windows"}}],
       "value": "-XX:HeapDumpPath=MojangTricksIntelDriversForPerformance_javaw.exe_minecraft.exe.heapdump"},
      {"rules": [{"action": "allow", "os": {"name": "windows", "version": "^10\\."}}],
       "value": ["-Dos.name=Windows 10", "-Dos.version=10.0"]},
      {"rules": [{"action": "allow", "os": {"arch": "x86"}}], "value": "-Xss1M"},
      "-Djava.library.path=${natives_directory}", "-Djna.tmpdir=${natives_directory}",
      "-Dorg.lwjgl.system.SharedLibraryExtractPath=${natives_directory}",
      "-Dio.netty.native.workdir=${natives_directory}", "-Dminecraft.launcher.brand=${launcher_name}",
      "-Dminecraft.launcher.version=${launcher_version}", "-cp", "${classpath}"
    ]
  },
  "assetIndex": {"id": "12", "sha1": "3f2c7a5a2a6e0b0c0f4b8f2a1e5d8c3b7a9f1e2d", "size": 414090, "totalSize": 622917387,
                 "url": "https://piston-meta.mojang.com/v1/packages/3f2c7a5a2a6e0b0c0f4b8f2a1e5d8c3b7a9f1e2d/12.json"},
  "assets": "12",
  "complianceLevel": 1,
  "downloads": {
    "client": {"sha1": "fd19469fed4a4b4c15b2d5133985f0e3e7816a8a", "size": 24445539,
               "url": "https://piston-data.mojang.com/v1/objects/fd19469fed4a4b4c15b2d5133985f0e3e7816a8a/client.jar"}
  },
  "id": "1.20.4",
  "javaVersion": {"component": "java-runtime-gamma", "majorVersion": 17},
  "libraries": [
    {"downloads": {"artifact": {"path": "commons-io/commons-io/2.13.0/commons-io-2.13.0.jar",
                                "sha1": "8bb2bc9b4df17e2411533a0708a69f983bf5e83b", "size": 483954,
                                "url": "https://libraries.minecraft.net/commons-io/commons-io/2.13.0/commons-io-2.13.0.jar"}},
     "name": "commons-io:commons-io:2.13.0"},
    {"downloads": {"artifact": {"path": "com/google/code/gson/gson/2.10.1/gson-2.10.1.jar",
                                "sha1": "b3add478d4382b78ea20b1671390a858002feb6c", "size": 283367,
                                "url": "https://libraries.minecraft.net/com/google/code/gson/gson/2.10.1/gson-2.10.1.jar"}},
     "name": "com.google.code.gson:gson:2.10.1"},
    {"downloads": {"artifact": {"path": "com/google/guava/guava/32.1.2-jre/guava-32.1.2-jre.jar",
                                "sha1": "5e64ec7e056456bef3a4bc4c6fdaef71e8ab6318", "size": 3041591,
                                "url": "https://libraries.minecraft.net/com/google/guava/guava/32.1.2-jre/guava-32.1.2-jre.jar"}},
     "name": "com.google.guava:guava:32.1.2-jre"},
    {"downloads": {"artifact": {"path": "org/lwjgl/lwjgl/3.3.2/lwjgl-3.3.2.jar",
                                "sha1": "ee8e57a79300f78294576d87c4a587f8c99402e2", "size": 774452,
                                "url": "https://libraries.minecraft.net/org/lwjgl/lwjgl/3.3.2/lwjgl-3.3.2.jar"}},
     "name": "org.lwjgl:lwjgl:3.3.2"},
    {"downloads": {"artifact": {"path": "org/lwjgl/lwjgl/3.3.2/lwjgl-3.3.2-natives-linux.jar",
                                "sha1": "a8b4ea3a8e4d9d1e6cb4a2b9e5b3b1e0c2d8e9f1", "size": 114267,
                                "url": "https://libraries.minecraft.net/org/lwjgl/lwjgl/3.3.2/lwjgl-3.3.2-natives-linux.jar"}},
     "name": "org.lwjgl:lwjgl:3.3.2:natives-linux",
     "rules": [{"action": "allow", "os": {"name": "linux"}}]},
    {"downloads": {"artifact": {"path": "org/lwjgl/lwjgl/3.3.2/lwjgl-3.3.2-natives-windows.jar",
                                "sha1": "4a1a4b7c8e0d6f5e3c2b1a0f9e8d7c6b5a4f3e2d", "size": 163914,
                                "url": "https://libraries.minecraft.net/org/lwjgl/lwjgl/3.3.2/lwjgl-3.3.2-natives-windows.jar"}},
     "name": "org.lwjgl:lwjgl:3.3.2:natives-windows",
     "rules": [{"action": "allow", "os": {"name": "windows"}}]},
    {"downloads": {"artifact": {"path": "org/slf4j/slf4j-api/2.0.7/slf4j-api-2.0.7.jar",
                                "sha1": "41eb7184ea9d556f23e18b5cb99cad1f8581fc00", "size": 63635,
                                "url": "https://libraries.minecraft.net/org/slf4j/slf4j-api/2.0.7/slf4j-api-2.0.7.jar"}},
     "name": "org.slf4j:slf4j-api:2.0.7"}
  ],
  "mainClass": "net.minecraft.client.main.Main",
  "minimumLauncherVersion": 21,
  "releaseTime": "2023-12-07T12:56:20+00:00",
  "time": "2023-12-07T12:56:20+00:00",
  "type": "release"
})";

// An excerpt of NeoForge's launch profile for 1.20.4 (the installer's "version.json"), in its order
// of keys: every library named with the explicit extension "@jar", among them guava, gson,
// commons-io and slf4j-api, which the game's record lists as well (guava in another version).
inline constexpr std::string_view kNeoForgeProfile204 = R"({
    "id": "neoforge-20.4.237",
    "time": "2024-04-08T17:04:09.0962817",
    "releaseTime": "2024-04-08T17:04:09.0962817",
    "inheritsFrom": "1.20.4",
    "type": "release",
    "logging": {},
    "mainClass": "cpw.mods.bootstraplauncher.BootstrapLauncher",
    "arguments": {
        "game": [
            "--fml.neoForgeVersion", "20.4.237", "--fml.fmlVersion", "2.0.17", "--fml.mcVersion", "1.20.4",
            "--fml.neoFormVersion", "20231207.154220", "--launchTarget", "forgeclient"
        ],
        "jvm": [
            "-Djava.net.preferIPv6Addresses=system",
            "-DignoreList=securejarhandler-2.1.24.jar,asm-9.7.jar,bootstraplauncher-1.1.2.jar,client-extra,neoforge-,${version_name}.jar",
            "-DlibraryDirectory=${library_directory}",
            "-p", "${library_directory}/cpw/mods/securejarhandler/2.1.24/securejarhandler-2.1.24.jar${classpath_separator}${library_directory}/org/ow2/asm/asm/9.7/asm-9.7.jar${classpath_separator}${library_directory}/cpw/mods/bootstraplauncher/1.1.2/bootstraplauncher-1.1.2.jar",
            "--add-modules", "ALL-MODULE-PATH",
            "--add-opens", "java.base/java.util.jar=cpw.mods.securejarhandler",
            "--add-opens", "java.base/java.lang.invoke=cpw.mods.securejarhandler",
            "--add-exports", "java.base/sun.security.util=cpw.mods.securejarhandler",
            "--add-exports", "jdk.naming.dns/com.sun.jndi.dns=java.naming"
        ]
    },
    "libraries": [
        {"name": "cpw.mods:securejarhandler:2.1.24@jar",
         "downloads": {"artifact": {"sha1": "a2f7e3b7e1e3b0a4b6a6f0d1c9e8b7a6f5e4d3c2", "size": 88234,
                                    "url": "https://maven.neoforged.net/releases/cpw/mods/securejarhandler/2.1.24/securejarhandler-2.1.24.jar",
                                    "path": "cpw/mods/securejarhandler/2.1.24/securejarhandler-2.1.24.jar"}}},
        {"name": "org.ow2.asm:asm:9.7@jar",
         "downloads": {"artifact": {"sha1": "073d7b3086e14beb604ced229c302feff6449723", "size": 125428,
                                    "url": "https://maven.neoforged.net/releases/org/ow2/asm/asm/9.7/asm-9.7.jar",
                                    "path": "org/ow2/asm/asm/9.7/asm-9.7.jar"}}},
        {"name": "cpw.mods:bootstraplauncher:1.1.2@jar",
         "downloads": {"artifact": {"sha1": "c546e00443d8432cda6baa1c860346980742628c", "size": 8720,
                                    "url": "https://maven.neoforged.net/releases/cpw/mods/bootstraplauncher/1.1.2/bootstraplauncher-1.1.2.jar",
                                    "path": "cpw/mods/bootstraplauncher/1.1.2/bootstraplauncher-1.1.2.jar"}}},
        {"name": "com.google.guava:guava:31.1-jre@jar",
         "downloads": {"artifact": {"sha1": "60458f877d055d0c9114d9e1a2efb737b4bc282c", "size": 2959479,
                                    "url": "https://libraries.minecraft.net/com/google/guava/guava/31.1-jre/guava-31.1-jre.jar",
                                    "path": "com/google/guava/guava/31.1-jre/guava-31.1-jre.jar"}}},
        {"name": "com.google.code.gson:gson:2.10.1@jar",
         "downloads": {"artifact": {"sha1": "b3add478d4382b78ea20b1671390a858002feb6c", "size": 283367,
                                    "url": "https://libraries.minecraft.net/com/google/code/gson/gson/2.10.1/gson-2.10.1.jar",
                                    "path": "com/google/code/gson/gson/2.10.1/gson-2.10.1.jar"}}},
        {"name": "commons-io:commons-io:2.13.0@jar",
         "downloads": {"artifact": {"sha1": "8bb2bc9b4df17e2411533a0708a69f983bf5e83b", "size": 483954,
                                    "url": "https://libraries.minecraft.net/commons-io/commons-io/2.13.0/commons-io-2.13.0.jar",
                                    "path": "commons-io/commons-io/2.13.0/commons-io-2.13.0.jar"}}},
        {"name": "org.slf4j:slf4j-api:2.0.7@jar",
         "downloads": {"artifact": {"sha1": "41eb7184ea9d556f23e18b5cb99cad1f8581fc00", "size": 63635,
                                    "url": "https://libraries.minecraft.net/org/slf4j/slf4j-api/2.0.7/slf4j-api-2.0.7.jar",
                                    "path": "org/slf4j/slf4j-api/2.0.7/slf4j-api-2.0.7.jar"}}},
        {"name": "net.neoforged:neoforge:20.4.237:universal@jar",
         "downloads": {"artifact": {"sha1": "5a9c2f3e8d1b7a6c4e2f0d9b8a7c6e5d4f3a2b1c", "size": 3472190,
                                    "url": "https://maven.neoforged.net/releases/net/neoforged/neoforge/20.4.237/neoforge-20.4.237-universal.jar",
                                    "path": "net/neoforged/neoforge/20.4.237/neoforge-20.4.237-universal.jar"}}}
    ]
})";

// The Fabric metadata service's profile for 1.21.4 and loader 0.16.9 (its libraries shortened):
// Maven libraries with every digest the service lists, then two with their repository alone.
inline constexpr std::string_view kFabricProfile1214 = R"({
  "id": "fabric-loader-0.16.9-1.21.4",
  "inheritsFrom": "1.21.4",
  "releaseTime": "2024-12-03T10:35:22+0000",
  "time": "2024-12-03T10:35:22+0000",
  "type": "release",
  "mainClass": "net.fabricmc.loader.impl.launch.knot.KnotClient",
  "arguments": {"game": [], "jvm": ["-DFabricMcEmu= net.minecraft.client.main.Main "]},
  "libraries": [
    {"name": "org.ow2.asm:asm:9.7.1", "url": "https://maven.fabricmc.net/",
     "md5": "e2cdd32d198ad31427d298eee9d39d8d", "sha1": "f0ed132a49244b042cd0e15702ab9f2ce3cc8436",
     "sha256": "8cadd43ac5eb6d09de05faecca38b917a040bb9139c7edeb4cc81c740b713281",
     "sha512": "4767b01603dad5c79cc1e2b5f3a1fd7c2c8b7e5b8c5e1b6e7a1e4c1e9a2e0b7f4f1c2d3e4f5a6b7c8d9e0f1a2b3c4d5e6f7a8b9c0d1e2f3a4b5c6d7e8f9a0b1c2d3",
     "size": 126093},
    {"name": "org.ow2.asm:asm-tree:9.7.1", "url": "https://maven.fabricmc.net/",
     "md5": "0e3b4b8e9a0c4a6b1f5e2d7c8a9b0c1d", "sha1": "3a53139787663b139de76b627fca0084ab60d32c",
     "sha256": "9929881f59eb6b840e86d54570c77b59ce721d104e6dfd7a40978991c2d3b41f",
     "sha512": "1c2d3e4f5a6b7c8d9e0f1a2b3c4d5e6f7a8b9c0d1e2f3a4b5c6d7e8f9a0b1c2d3e4f5a6b7c8d9e0f1a2b3c4d5e6f7a8b9c0d1e2f3a4b5c6d7e8f9a0b1c2d3e4f",
     "size": 52728},
    {"name": "net.fabricmc:sponge-mixin:0.15.4+mixin.0.8.7", "url": "https://maven.fabricmc.net/",
     "md5": "4d5e6f7a8b9c0d1e2f3a4b5c6d7e8f9a", "sha1": "6a12aacc794f1078458433116e9ed42c1cc98096",
     "sha256": "ad6d3f8d1e9a2c4b5e6f7a8b9c0d1e2f3a4b5c6d7e8f9a0b1c2d3e4f5a6b7c8d",
     "sha512": "5e6f7a8b9c0d1e2f3a4b5c6d7e8f9a0b1c2d3e4f5a6b7c8d9e0f1a2b3c4d5e6f7a8b9c0d1e2f3a4b5c6d7e8f9a0b1c2d3e4f5a6b7c8d9e0f1a2b3c4d5e6f7a8b",
     "size": 1517566},
    {"name": "net.fabricmc:intermediary:1.21.4", "url": "https://maven.fabricmc.net/"},
    {"name": "net.fabricmc:fabric-loader:0.16.9", "url": "https://maven.fabricmc.net/"}
  ]
})";

// NeoForge's "maven-metadata.xml", oldest first as the repository writes it (a few builds of each
// line): the 1.x lines numbered without the leading "1.", the 26.x lines with the whole game
// version and a build number after it.
inline constexpr std::string_view kNeoForgeMetadata = R"(<?xml version="1.0" encoding="UTF-8"?>
<metadata>
  <groupId>net.neoforged</groupId>
  <artifactId>neoforge</artifactId>
  <versioning>
    <latest>26.2.0.4-beta</latest>
    <release>26.2.0.4-beta</release>
    <versions>
      <version>20.2.3-beta</version>
      <version>20.4.237</version>
      <version>21.0.167</version>
      <version>21.1.1</version>
      <version>21.1.2</version>
      <version>21.1.9</version>
      <version>21.1.10</version>
      <version>21.1.248</version>
      <version>21.10.64</version>
      <version>21.1.249-beta</version>
      <version>26.1.0.1-beta</version>
      <version>26.1.0.7</version>
      <version>26.1.0.19</version>
      <version>26.1.1.2</version>
      <version>26.1.1.11</version>
      <version>26.2.0.2</version>
      <version>26.2.0.4-beta</version>
    </versions>
    <lastUpdated>20261201093015</lastUpdated>
  </versioning>
</metadata>
)";

// Forge's "maven-metadata.xml" for the same lines, oldest first.
inline constexpr std::string_view kForgeMetadata = R"(<?xml version="1.0" encoding="UTF-8"?>
<metadata>
  <groupId>net.minecraftforge</groupId>
  <artifactId>forge</artifactId>
  <versioning>
    <release>1.21.4-54.1.0</release>
    <latest>1.21.4-54.1.0</latest>
    <lastUpdated>20261201093015</lastUpdated>
    <versions>
      <version>1.12.2-14.23.5.2859</version>
      <version>1.12.2-14.23.5.2860</version>
      <version>1.21.1-52.0.0</version>
      <version>1.21.1-52.0.2</version>
      <version>1.21.1-52.0.16</version>
      <version>1.21.1-52.1.0</version>
      <version>1.21.1-52.1.16</version>
      <version>1.21.10-60.0.1</version>
      <version>1.21.4-54.1.0</version>
    </versions>
  </versioning>
</metadata>
)";

inline constexpr std::string_view kSmallAssetIndex = R"({
  "objects": {
    "icons/icon_16x16.png": {"hash": "bdf48ef6b5d0d23bbb02e17d04865216179f510a", "size": 3665},
    "minecraft/sounds/ambient/cave/cave1.ogg": {"hash": "1a43ac5da4ba5ef5bf6c8a2ab1cb6d9e1e5b1a8b", "size": 51765},
    "minecraft/lang/ru_ru.json": {"hash": "6c5a7b8e2f9d0c1b3a4e5f60718293a4b5c6d7e8", "size": 654321}
  }
})";

}  // namespace hadrel::testing
