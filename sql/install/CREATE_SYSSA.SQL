/* 異動記錄 */
CREATE TABLE [dbo].[SYSSA] (
	[SA001] [datetime] NOT NULL,
	[SA002] [varchar](20) NOT NULL,
	[SA003] [varchar](30) NULL,
	[SA004] [varchar](10) NOT NULL,
	[SA005] [varchar](15) NOT NULL,
	[SA006] [varchar](20) NOT NULL,
	[SA007] [varchar](255) NULL,
	[SA008] [varchar](255) NULL,
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [int] NULL,
	CONSTRAINT [PK_SYSSA] PRIMARY KEY CLUSTERED ([SA001], [SA002], [SA004], [SA005], [SA006]) ON [PRIMARY]
) ON [PRIMARY]
GO
