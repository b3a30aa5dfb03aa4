/* 稅籍資料: the filing company and the store's branch */
INSERT INTO TAXMA (MA001,MA002,MA003,MA004,MA005,MA006,MA007,MA010,COMPANY,CREATOR,CREATE_DATE,FLAG)
VALUES ('DEMO','示範公司','12345676','351000001','示範科技股份有限公司','陳志明','台北市中正區重慶南路一段100號','02-23110001','DEMO','ADMIN','{TODAY}',1),
       ('S001','台北門市','87654322','351000002','示範科技股份有限公司台北門市','陳志明','台北市大安區忠孝東路四段200號','02-27110002','DEMO','ADMIN','{TODAY}',1)
GO
