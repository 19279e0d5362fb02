# The content validator's fixture tests (tools/validate).
salon_test(content LABELS content LIBS salon_validate_core)
