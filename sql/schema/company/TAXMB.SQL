/* 每月發票 */
CREATE TABLE [dbo].[TAXMB] (
	[MB001] [varchar](10) NOT NULL,
	[MB002] [varchar](6) NOT NULL,
	[MB003] [varchar](6) NULL,
	[MB004] [varchar](1) NOT NULL,
	[MB005] [int] NOT NULL,
	[MB006] [varchar](10) NULL,
	[MB007] [varchar](10) NULL,
	[MB008] [varchar](10) NULL,
	[MB009] [varchar](255) NULL,
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [int] NULL,
	CONSTRAINT [PK_TAXMB] PRIMARY KEY CLUSTERED ([MB001], [MB002], [MB004], [MB005]) ON [PRIMARY]
) ON [PRIMARY]
GO
CREATE INDEX [IX_TAXMB_MB004] ON [dbo].[TAXMB] ([MB004], [MB006])
GO
