/* 個案參數: the application server served in-process on the program's own connections, the store of this
   workstation's cashier forms (the demo's cashier bills are of store S001), the B2B exchange menu (the demo
   exchanges its unprinted B2B slip as A0101), and the B2B receive jobs' folders in the Turnkey tree below
   _TURNKEY_PATH (RecvTarget\<message type>, imported files to RecvTarget\BAK\<message type>), apart from
   the folders the upload jobs write */
INSERT INTO CMSKB (KB001,KB002,KB003,KB004,COMPANY,CREATOR,CREATE_DATE,FLAG)
VALUES ('_AppServer','(in-process)','C','ZT Ap Server IP or ComputerName ','DEMO','ADMIN','{TODAY}',1),
       ('_STORENO','S001','C','門市代號','DEMO','ADMIN','{TODAY}',1),
       ('_B2B_EXCHANGE','Y','C','','DEMO','ADMIN','{TODAY}',1),
       ('TAXPB83_XML_PATH','D:\EINVTurnkey\RecvTarget\A0102','C','A0102發票接收確認訊息(B2B)下載XML資料','DEMO','ADMIN','{TODAY}',1),
       ('TAXPB83_XML_SPATH','D:\EINVTurnkey\RecvTarget\BAK\A0102','C','A0102發票接收確認訊息(B2B)下載XML資料成功匯入搬移路徑','DEMO','ADMIN','{TODAY}',1),
       ('TAXPB85_XML_PATH','D:\EINVTurnkey\RecvTarget\A0202','C','A0202發票接收確認訊息(B2B)下載XML資料','DEMO','ADMIN','{TODAY}',1),
       ('TAXPB85_XML_SPATH','D:\EINVTurnkey\RecvTarget\BAK\A0202','C','A0202發票接收確認訊息(B2B)下載XML資料成功匯入搬移路徑','DEMO','ADMIN','{TODAY}',1),
       ('TAXPB86_XML_PATH','D:\EINVTurnkey\RecvTarget\A0301','C','A0301退回(拒收)發票訊息(B2B)下載XML資料','DEMO','ADMIN','{TODAY}',1),
       ('TAXPB86_XML_SPATH','D:\EINVTurnkey\RecvTarget\BAK\A0301','C','A0301退回(拒收)發票訊息(B2B)下載XML資料成功匯入搬移路徑','DEMO','ADMIN','{TODAY}',1),
       ('TAXPB92_XML_PATH','D:\EINVTurnkey\RecvTarget\B0102','C','B0102開立(接收)折讓證明單接收確認訊息(B2B)下載XML資料','DEMO','ADMIN','{TODAY}',1),
       ('TAXPB92_XML_SPATH','D:\EINVTurnkey\RecvTarget\BAK\B0102','C','B0102開立(接收)折讓證明單接收確認訊息(B2B)下載XML資料成功匯入搬移路徑','DEMO','ADMIN','{TODAY}',1),
       ('TAXPB119_XML_PATH','D:\EINVTurnkey\RecvTarget\A0101','C','A0101發票接收確認訊息(B2B)下載XML資料','DEMO','ADMIN','{TODAY}',1),
       ('TAXPB119_XML_SPATH','D:\EINVTurnkey\RecvTarget\BAK\A0101','C','A0101發票接收確認訊息(B2B)下載XML資料成功匯入搬移路徑','DEMO','ADMIN','{TODAY}',1),
       ('TAXPB125_XML_PATH','D:\EINVTurnkey\RecvTarget\A0302','C','A0302 B2B交換退回發票確認[買方]接收作業(TAXPB125) XML資料匯入路徑 ','DEMO','ADMIN','{TODAY}',1),
       ('TAXPB125_XML_SPATH','D:\EINVTurnkey\RecvTarget\BAK\A0302','C','A0302 B2B交換退回發票確認[買方]接收作業(TAXPB125) 下載XML資料成功匯入搬移路徑','DEMO','ADMIN','{TODAY}',1),
       ('TAXPB126_XML_PATH','D:\EINVTurnkey\RecvTarget\A0201','C','A0201 B2B交換作廢發票[買方]接收(TAXPB126) XML資料匯入路徑 ','DEMO','ADMIN','{TODAY}',1),
       ('TAXPB126_XML_SPATH','D:\EINVTurnkey\RecvTarget\BAK\A0201','C','A0201 B2B交換作廢發票[買方]接收(TAXPB126) 下載XML資料成功匯入搬移路徑','DEMO','ADMIN','{TODAY}',1),
       ('TAXPB127_XML_PATH','D:\EINVTurnkey\RecvTarget\B0101','C','B0101 B2B交換開立折讓證明單通知[買方]接收(TAXPB127) XML資料匯入路徑 ','DEMO','ADMIN','{TODAY}',1),
       ('TAXPB127_XML_SPATH','D:\EINVTurnkey\RecvTarget\BAK\B0101','C','B0101 B2B交換開立折讓證明單通知[買方]接收(TAXPB127) 下載XML資料成功匯入搬移路徑','DEMO','ADMIN','{TODAY}',1),
       ('TAXPB128_XML_PATH','D:\EINVTurnkey\RecvTarget\B0101','C','B0101 B2B交換開立折讓證明單通知[賣方]接收(TAXPB128) XML資料匯入路徑 ','DEMO','ADMIN','{TODAY}',1),
       ('TAXPB128_XML_SPATH','D:\EINVTurnkey\RecvTarget\BAK\B0101','C','B0101 B2B交換開立折讓證明單通知[賣方]接收(TAXPB128) 下載XML資料成功匯入搬移路徑','DEMO','ADMIN','{TODAY}',1),
       ('TAXPB129_XML_PATH','D:\EINVTurnkey\RecvTarget\B0201','C','B0201 B2B交換作廢折讓證明單[賣方]接收(TAXPB129) XML資料匯入路徑 ','DEMO','ADMIN','{TODAY}',1),
       ('TAXPB129_XML_SPATH','D:\EINVTurnkey\RecvTarget\BAK\B0201','C','B0201 B2B交換作廢折讓證明單[賣方]接收(TAXPB129) 下載XML資料成功匯入搬移路徑','DEMO','ADMIN','{TODAY}',1),
       ('TAXPB130_XML_PATH','D:\EINVTurnkey\RecvTarget\B0202','C','B0202 B2B交換作廢折讓證明單確認[買方]接收(TAXPB130) XML資料匯入路徑 ','DEMO','ADMIN','{TODAY}',1),
       ('TAXPB130_XML_SPATH','D:\EINVTurnkey\RecvTarget\BAK\B0202','C','B0202 B2B交換作廢折讓證明單確認[買方]接收(TAXPB130) 下載XML資料成功匯入搬移路徑','DEMO','ADMIN','{TODAY}',1),
       ('TAXPB134_XML_PATH','D:\EINVTurnkey\RecvTarget\B0102','C','B0102 B2B交換折讓證明單通知確認[賣方]接收(TAXPB134) ','DEMO','ADMIN','{TODAY}',1),
       ('TAXPB134_XML_SPATH','D:\EINVTurnkey\RecvTarget\BAK\B0102','C','B0102 B2B交換折讓證明單通知確認[賣方]接收(TAXPB134)','DEMO','ADMIN','{TODAY}',1)
GO
