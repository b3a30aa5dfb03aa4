CREATE TABLE [dbo].[ACTMF] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[MF001] [char](1) NOT NULL,
	[MF002] [varchar](10) NOT NULL,
	[MF003] [nvarchar](72) NULL,
	CONSTRAINT [PK_ACTMF] PRIMARY KEY CLUSTERED ([MF001], [MF002]) ON [PRIMARY]
) ON [PRIMARY]
GO
