namespace huetap {}
