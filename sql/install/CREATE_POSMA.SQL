/* 收銀機台 */
CREATE TABLE [dbo].[POSMA] (
	[POSID] [varchar](3) NOT NULL,
	[STORENO] [varchar](6) NULL,
	[KIND] [varchar](2) NULL,
	[POSPORT] [varchar](100) NULL,
	[PS] [varchar](255) NULL,
	[CASHBOX] [int] NULL,
	[MACHINEID] [varchar](20) NULL,
	[POSBILL] [int] NULL,
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [int] NULL,
	CONSTRAINT [PK_POSMA] PRIMARY KEY CLUSTERED ([POSID]) ON [PRIMARY]
) ON [PRIMARY]
GO
