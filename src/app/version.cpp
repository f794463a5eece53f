namespace rowfall {
const char* versionString() { return "0.1"; }
}  // namespace rowfall
