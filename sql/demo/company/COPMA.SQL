/* 客戶: two companies (B2B) and a walk-in customer (B2C), each with a sales slip of today (MA022) */
INSERT INTO COPMA (MA001,MA002,MA003,MA004,MA005,MA006,MA008,MA009,MA010,MA014,MA022,MA023,MA025,MA037,MA038,MA039,MA041,MA042,MA048,COMPANY,CREATOR,CREATE_DATE,FLAG)
VALUES ('C001','台灣精機','台灣精機股份有限公司','林國華','張美玲','02-25550101','02-25550102','service@example.com.tw','22222224','NTD','{TODAY}','台北市中山區南京東路二段10號','台北市中山區南京東路二段10號','7','2','4','3','1','1','DEMO','ADMIN','{TODAY}',1),
       ('C002','好運商行','好運商行有限公司','黃永福','黃永福','04-23330201','04-23330202','order@example.net','13579139','NTD','{TODAY}','台中市西區民權路50號','台中市西區民權路50號','7','2','1','2','1','5','DEMO','ADMIN','{TODAY}',1),
       ('C003','零售客','零售客戶','','','','','','','NTD','{TODAY}','','','7','1','4','1','2','6','DEMO','ADMIN','{TODAY}',1)
GO
