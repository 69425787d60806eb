// Calls a function that only gis/ defines, declared here: no include shows it.
namespace probe {

int GisFunction();

int UpwardCall() { return GisFunction(); }

}  // namespace probe
