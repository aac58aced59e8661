// The resource files bundled into the client: one resources/<area>.qrc per area (fonts, each area's pictures).
// The build compiles them into the core library, where the linker would drop a resource file that no code
// names; this registers every one of them, so an area adds pictures without touching any shared file.
// Registering twice does no harm.
#pragma once

// Defined in a file the build generates from the list of resources/*.qrc.
void initBundledResources();
