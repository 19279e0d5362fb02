# Colliders, contacts, queries, the camera and the pointer.
salon_test(physics)
