# A minimal host in Python: its own hub, a keyboard created by ProgID, the
# colours, three scan steps and a press, printing what the hub hears. The
# keyboard module must be registered first (halmoret-register .../libhalmoret.so).
import halmoret

hub = halmoret.HostKit(
    VKInit=lambda kind, version, class_id: print("hub heard VKInit", class_id),
    VKPressed=lambda class_id: print("hub heard VKPressed", class_id),
)
with halmoret.Application() as app:  # QT_QPA_PLATFORM=offscreen needs no display
    keyboard = halmoret.create_object("Halmoret.Scannable")
    app.run(1100)  # the keyboard registers with the hub a second after it opens
    identity = halmoret.create_object("Pindrel.clsClassID").GetClassID("Halmoret.Publisher")
    keyboard.SetColor(0xFFFFFF, 0x0000FF, 0)  # colours are 0x00BBGGRR
    for key in (1, 2, 3):
        keyboard.Timer(key, identity, 0)  # one scan step: key highlighted and focused
    keyboard.frmObj_Pressed()  # the user selects key 3
    keyboard.release()
hub.close()
